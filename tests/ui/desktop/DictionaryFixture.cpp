// A stand-in for another dictation application's dictionary page, for the real-desktop tests of
// the guided import: a Qt window whose X11 class is the application id it is given, with a
// navigation column, the page's heading and one label per word.
//
//   dictionary-fixture --class ID --words WORD,WORD,...
//
// It prints "ready" once its window is shown and ends when its standard input closes.
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The class part of WM_CLASS, which the desktop names the application by.
    QStringList raw;
    for (int index = 0; index < argc; ++index)
        raw << QString::fromLocal8Bit(argv[index]);
    const QString windowClass = raw.value(raw.indexOf("--class") + 1);
    qputenv("RESOURCE_NAME", windowClass.toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(windowClass);
    const QStringList words = raw.value(raw.indexOf("--words") + 1).split(u',', Qt::SkipEmptyParts);

    // Large dark text on white, so that a picture of the window reads as well as its tree.
    QFont font = QApplication::font();
    font.setPointSize(30);
    QApplication::setFont(font);
    QWidget window;
    window.setWindowTitle("Dictionary fixture");
    window.setStyleSheet("background: white; color: black;");
    auto* row = new QHBoxLayout(&window);
    // The navigation sits low, on no line of the page's text, as a picture keeps lines apart.
    auto* navigation = new QVBoxLayout;
    navigation->addStretch(1);
    for (const char* item : {"Home", "Dictionary", "Settings"})
        navigation->addWidget(new QLabel(item));
    row->addLayout(navigation);
    row->addSpacing(160);
    auto* page = new QVBoxLayout;
    page->addWidget(new QLabel("Personal terms"));
    for (const QString& word : words)
        page->addWidget(new QLabel(word));
    page->addStretch(1);
    row->addLayout(page, 1);
    window.setGeometry(0, 0, 900, 700);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    QTimer::singleShot(300, &window, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
