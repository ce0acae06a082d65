#pragma once

class QCoreApplication;

// Loads Qt's own texts (the buttons of message boxes, the file dialog) in the language of the
// system's locale, from Qt's translations or from a "translations" folder beside the program.
void installQtTranslations(QCoreApplication& application);
