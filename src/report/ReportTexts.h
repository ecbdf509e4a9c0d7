#pragma once

#include <QString>

// The texts of the results lists, the certificates and their preview, defined once. What the
// station prints is Hungarian throughout, so are the messages the operator sees.
namespace ReportTexts {

// The live race in a list's header (with today's date).
inline const QString LiveRace = QStringLiteral("Aktuális verseny");

// The lists the preview offers; each is also the title printed in the list's header.
inline const QString KindRed = QStringLiteral("Piros lejtő rangsora");
inline const QString KindYellow = QStringLiteral("Sárga lejtő rangsora");
inline const QString KindBoth = QStringLiteral("Mindkét lejtő rangsora");
inline const QString KindRuns = QStringLiteral("A nap összes csúszása");
inline const QString KindCertificates = QStringLiteral("Oklevelek (1–3. helyezettek)");

// Sections of a list that holds both slides.
inline const QString SectionRed = QStringLiteral("Piros lejtő");
inline const QString SectionYellow = QStringLiteral("Sárga lejtő");

// Column titles (also the CSV's header row).
inline const QString ColumnPlace = QStringLiteral("Helyezés");
inline const QString ColumnStartNumber = QStringLiteral("Rajtszám");
inline const QString ColumnName = QStringLiteral("Név");
inline const QString ColumnBestTime = QStringLiteral("Legjobb idő");
inline const QString ColumnRuns = QStringLiteral("Csúszások");
inline const QString ColumnSlide = QStringLiteral("Lejtő");
inline const QString ColumnAt = QStringLiteral("Időpont");
inline const QString ColumnTime = QStringLiteral("Idő");

// On paper.
inline const QString NoResults = QStringLiteral("Nincs eredmény.");
inline const QString PageNumber = QStringLiteral("%1 / %2");
inline const QString DateFormat = QStringLiteral("yyyy. MMMM d.");
inline const QString CertificateTitle = QStringLiteral("OKLEVÉL");
inline const QString CertificatePlace = QStringLiteral("%1. helyezés");
inline const QString CertificateTime = QStringLiteral("Idő: %1");
inline const QString DocumentCreator = QStringLiteral("Lejtraverseny");

// The preview window.
inline const QString PreviewTitle = QStringLiteral("Nyomtatási kép – %1");
inline const QString ListLabel = QStringLiteral("Lista: ");
inline const QString ActionPrint = QStringLiteral("Nyomtatás");
inline const QString ActionSavePdf = QStringLiteral("Mentés PDF-be");
inline const QString ActionSaveCsv = QStringLiteral("Mentés CSV-be");
inline const QString SavePdfTitle = QStringLiteral("Mentés PDF-be");
inline const QString SaveCsvTitle = QStringLiteral("Mentés CSV-be");
inline const QString PdfFilter = QStringLiteral("PDF-dokumentum (*.pdf)");
inline const QString CsvFilter = QStringLiteral("CSV-táblázat (*.csv)");
// The preview's own buttons: tool tips by the toolkit's English text.
inline const QString PreviewNextPage = QStringLiteral("Következő oldal");
inline const QString PreviewPreviousPage = QStringLiteral("Előző oldal");
inline const QString PreviewFirstPage = QStringLiteral("Első oldal");
inline const QString PreviewLastPage = QStringLiteral("Utolsó oldal");
inline const QString PreviewFitWidth = QStringLiteral("Oldalszélesség");
inline const QString PreviewFitPage = QStringLiteral("Teljes oldal");
inline const QString PreviewZoomIn = QStringLiteral("Nagyítás");
inline const QString PreviewZoomOut = QStringLiteral("Kicsinyítés");
inline const QString PreviewSinglePage = QStringLiteral("Egy oldal");
inline const QString PreviewFacingPages = QStringLiteral("Két oldal egymás mellett");
inline const QString PreviewAllPages = QStringLiteral("Minden oldal");

// Messages.
inline const QString Overwrite = QStringLiteral("A fájl már létezik:\r%1\r\rFelülírja?");
inline const QString SaveFailed = QStringLiteral("Nem sikerült menteni a fájlt:\r%1\r\r%2");
inline const QString FolderMissing = QStringLiteral("A mappa nem létezik.");
inline const QString PathIsFolder = QStringLiteral("Ezen a néven egy mappa van.");
inline const QString CannotOpen = QStringLiteral("A fájl nem nyitható meg írásra: írásvédett, túl hosszú a neve, vagy egy "
                                                 "másik program használja.");
inline const QString WriteIncomplete = QStringLiteral("A fájl írása nem fejeződött be (megtelt a lemez?). "
                                                      "Ha volt korábbi fájl, az változatlan maradt.");
inline const QString PrintFailed = QStringLiteral("Nem sikerült nyomtatni: a nyomtató nem fogadta a dokumentumot.");
inline const QString NoRaceSelected = QStringLiteral("Nincs kiválasztott archivált verseny.");
inline const QString ReadFailed = QStringLiteral("Nem sikerült beolvasni a verseny eredményeit.\r\r%1");

} // namespace ReportTexts
