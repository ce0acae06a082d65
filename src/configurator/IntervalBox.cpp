#include "configurator/IntervalBox.h"

#include <algorithm>

namespace Configurator {

IntervalBox::IntervalBox(QWidget* parent)
    : QSpinBox(parent)
{
}

QValidator::State IntervalBox::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid) {
        return state;
    }
    // Digits out of range are let through so that fixup can bring them to the nearest bound.
    const bool digits = std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c.isDigit(); });
    return digits ? QValidator::Intermediate : QValidator::Invalid;
}

void IntervalBox::fixup(QString& input) const
{
    bool isNumber = false;
    const qlonglong number = input.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        // Too many digits for a number are still above the range.
        const bool digits
            = !input.isEmpty() && std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c.isDigit(); });
        input = QString::number(digits ? maximum() : minimum());
        return;
    }
    input = QString::number(std::clamp<qlonglong>(number, minimum(), maximum()));
}

} // namespace Configurator
