#pragma once

#include <QtGlobal>

class QLineEdit;

namespace Configurator {

// Makes the box keep only the first line of a text pasted or set into it, as a one-line edit box
// on Windows does: a line break in a value would start a new line in the settings file. With
// maxBytes, the box also refuses typing or pasting that would make its text, as stored, longer than
// that; a longer text set into it can still be shortened.
void keepFirstLineOnly(QLineEdit* box, qsizetype maxBytes = -1);

} // namespace Configurator
