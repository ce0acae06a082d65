#include <QApplication>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Trovenix bench bare"_s);
    window.resize(240, 200);
    window.show();
    return application.exec();
}
