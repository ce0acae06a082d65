#pragma once

#include <QSpinBox>

namespace Configurator {

// The seconds between two looks at the navigation program. Any whole number may be typed; when the
// box takes its value (on leaving it, or on OK) a number outside the range becomes the nearest
// bound and a text that is no number becomes the minimum.
class IntervalBox final : public QSpinBox
{
    Q_OBJECT

public:
    explicit IntervalBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace Configurator
