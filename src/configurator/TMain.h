#pragma once

#include <QWidget>

namespace Configurator {

class TMain final : public QWidget
{
    Q_OBJECT

public:
    explicit TMain(QWidget* parent = nullptr);
};

} // namespace Configurator
