#include "configurator/SingleLine.h"

#include <algorithm>

#include <QLineEdit>
#include <QValidator>

#include "settings/TextCodec.h"

namespace Configurator {

namespace {

// The box asks the validator after every change, with the cursor just behind what was inserted:
// what lies between the first line break and the cursor is the rest of the inserted text.
class FirstLineValidator final : public QValidator
{
public:
    FirstLineValidator(qsizetype maxBytes, QObject* parent)
        : QValidator(parent)
        , m_maxBytes(maxBytes)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        const auto lineBreak
            = std::find_if(input.cbegin(), input.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
        if (lineBreak != input.cend()) {
            const int from = int(lineBreak - input.cbegin());
            const int to = pos > from ? pos : int(input.size());
            input.remove(from, to - from);
            pos = from;
        }
        return withinLimit(input) ? Acceptable : Invalid;
    }

    // What the box holds now, whether typed or set.
    void boxChanged(const QString& text)
    {
        if (m_maxBytes >= 0) {
            m_boxBytes = bytesFromText(text).size();
        }
    }

private:
    // A text set into the box is shown whatever its size, so one that shrinks is taken too.
    bool withinLimit(const QString& input) const
    {
        if (m_maxBytes < 0) {
            return true;
        }
        const qsizetype bytes = bytesFromText(input).size();
        return bytes <= m_maxBytes || bytes < m_boxBytes;
    }

    qsizetype m_maxBytes;
    qsizetype m_boxBytes = 0;
};

} // namespace

void keepFirstLineOnly(QLineEdit* box, qsizetype maxBytes)
{
    auto* validator = new FirstLineValidator(maxBytes, box);
    QObject::connect(box, &QLineEdit::textChanged, validator, &FirstLineValidator::boxChanged);
    box->setValidator(validator);
}

} // namespace Configurator
