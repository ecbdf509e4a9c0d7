#pragma once

class QWidget;

// What a screen reader or a black-box tool reads of the station's value labels (times, names, the
// status line, the link state, the version). Qt reads a label's accessible name and nothing else, and
// these labels carry a name of their own ("Ido1", "Info"), so their text would never be heard. With
// the factory installed, a text label exposes what it shows as its value and through the text
// interface; its name is read as before (its own name, or else its text).
namespace AccessibleLabel {

// Installs the factory (once per process; later calls do nothing).
void install();

// Tells assistive tools that the label's text has changed (QLabel only does so for unnamed labels).
void textChanged(QWidget *label);

} // namespace AccessibleLabel
