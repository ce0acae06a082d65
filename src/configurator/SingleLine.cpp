#include "configurator/SingleLine.h"

#include <algorithm>

#include <QLineEdit>
#include <QValidator>

namespace Configurator {

namespace {

// The box asks the validator after every change, with the cursor just behind what was inserted:
// what lies between the first line break and the cursor is the rest of the inserted text.
class FirstLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        const auto lineBreak
            = std::find_if(input.cbegin(), input.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
        if (lineBreak == input.cend()) {
            return Acceptable;
        }
        const int from = int(lineBreak - input.cbegin());
        const int to = pos > from ? pos : int(input.size());
        input.remove(from, to - from);
        pos = from;
        return Acceptable;
    }
};

} // namespace

void keepFirstLineOnly(QLineEdit* box)
{
    box->setValidator(new FirstLineValidator(box));
}

} // namespace Configurator
