#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

// With --text the window holds one line of text: the least any window with text pays for fonts.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Trovenix bench bare"_s);
    window.resize(240, 200);
    if (QCoreApplication::arguments().contains(u"--text"_s)) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(u"Wybierz program do nawigacji:"_s));
    }
    window.show();
    return application.exec();
}
