#include "ScriptedDialogs.h"

#include <QRegularExpression>
#include <QTest>

class TestScriptedDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsTextsAndAnswersInOrder()
    {
        ScriptedDialogs dialogs;
        QCOMPARE(&Dialogs::instance(), &dialogs);

        dialogs.answerQuestion(true);
        dialogs.answerYesNoCancel(Dialogs::Button::No);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(20);
        dialogs.answerFont({true, font, Qt::green});
        dialogs.answerColor({true, Qt::cyan});

        Dialogs &d = Dialogs::instance();
        d.message(QStringLiteral("Nincs kijelölt versenyző!"));
        QVERIFY(d.question(QStringLiteral("Biztosan törli?")));
        QCOMPARE(d.yesNoCancel(QStringLiteral("Archiválás"), QStringLiteral("Mentsük?"), Dialogs::Button::Cancel),
                 Dialogs::Button::No);
        QFont initial(QStringLiteral("Tahoma"));
        initial.setPixelSize(11);
        const Dialogs::FontChoice f = d.chooseFont(initial, Qt::red);
        QVERIFY(f.accepted);
        QCOMPARE(f.font.family(), QStringLiteral("Arial"));
        QCOMPARE(f.color, QColor(Qt::green));
        const Dialogs::ColorChoice c = d.chooseColor(Qt::yellow);
        QVERIFY(c.accepted);
        QCOMPARE(c.color, QColor(Qt::cyan));

        QCOMPARE(dialogs.texts(), (QStringList{"Nincs kijelölt versenyző!", "Biztosan törli?", "Mentsük?", "", ""}));
        QCOMPARE(dialogs.calls().size(), 5);
        QCOMPARE(dialogs.calls().at(2).kind, ScriptedDialogs::Kind::YesNoCancel);
        QCOMPARE(dialogs.calls().at(2).title, QStringLiteral("Archiválás"));
        QCOMPARE(dialogs.calls().at(2).defaultButton, Dialogs::Button::Cancel);
        // The presets are recorded, so a test can see what the dialog was opened with.
        QCOMPARE(dialogs.calls().at(3).font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(dialogs.calls().at(3).color, QColor(Qt::red));
        QCOMPARE(dialogs.calls().at(4).color, QColor(Qt::yellow));
        QCOMPARE(dialogs.pendingAnswers(), 0);
        QVERIFY(dialogs.unexpected().isEmpty());
    }

    void missingOrWrongAnswerIsAMistakeNotABlock()
    {
        ScriptedDialogs dialogs;
        for (const char *what : {"question", "yesNoCancel", "font dialog"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued for ") + QLatin1String(what)));
        QVERIFY(!Dialogs::instance().question(QStringLiteral("Törli?")));
        QCOMPARE(Dialogs::instance().yesNoCancel(QString(), QStringLiteral("Menti?"), Dialogs::Button::Yes),
                 Dialogs::Button::Cancel);

        dialogs.answerColor({true, Qt::blue});
        const Dialogs::FontChoice f = Dialogs::instance().chooseFont(QFont(), Qt::red);
        QVERIFY(!f.accepted);
        QCOMPARE(f.color, QColor(Qt::red));
        // The colour answer is still there for the colour dialog.
        QCOMPARE(dialogs.pendingAnswers(), 1);
        QVERIFY(Dialogs::instance().chooseColor(Qt::red).accepted);

        QCOMPARE(dialogs.unexpected(),
                 (QStringList{"question: Törli?", "yesNoCancel: Menti?", "font dialog"}));
        dialogs.clear();
        QVERIFY(dialogs.unexpected().isEmpty());
        QVERIFY(dialogs.calls().isEmpty());
    }

    void choicesAreRecordedAndAnswered()
    {
        ScriptedDialogs dialogs;
        dialogs.answerChoice({true, 1, QStringLiteral("rossz rajtszám")});
        Dialogs::ChoiceRequest request{QStringLiteral("Futam átadása"), QStringLiteral("Kié?"),
                                       {QStringLiteral("3 Cecil"), QStringLiteral("8 Béla")}, 0, true};
        const Dialogs::Choice choice = Dialogs::instance().confirmChoice(request);
        QVERIFY(choice.accepted);
        QCOMPARE(choice.item, 1);
        QCOMPARE(choice.reason, QStringLiteral("rossz rajtszám"));
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().kind, ScriptedDialogs::Kind::Choice);
        QCOMPARE(dialogs.calls().first().title, QStringLiteral("Futam átadása"));
        QCOMPARE(dialogs.choiceRequests().first().items, request.items);
        // Not queued: declined, and recorded as a mistake.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued for choice: Kié?")));
        QVERIFY(!Dialogs::instance().confirmChoice(request).accepted);
        QCOMPARE(dialogs.unexpected(), QStringList{QStringLiteral("choice: Kié?")});
    }

    void installsForItsLifetime()
    {
        Dialogs *real = &Dialogs::instance();
        {
            ScriptedDialogs outer;
            {
                ScriptedDialogs inner;
                QCOMPARE(&Dialogs::instance(), &inner);
                Dialogs::instance().message(QStringLiteral("belső"));
                QCOMPARE(inner.texts(), QStringList{QStringLiteral("belső")});
            }
            QCOMPARE(&Dialogs::instance(), &outer);
            QVERIFY(outer.calls().isEmpty());
        }
        QCOMPARE(&Dialogs::instance(), real);
    }
};

QTEST_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
