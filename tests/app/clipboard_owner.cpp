// Another program on the clipboard, for the clipboard tests: offers the bytes of each FILE under
// its TYPE and keeps the clipboard until it is ended.
//   clipboard_owner TYPE=FILE...
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* data = new QMimeData;
    for (int i = 1; i < argc; i++) {
        const char* eq = std::strchr(argv[i], '=');
        QFile file(eq ? eq + 1 : "");
        if (eq == nullptr || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "clipboard_owner: cannot read %s\n", argv[i]);
            return 2;
        }
        data->setData(QString::fromUtf8(argv[i], static_cast<int>(eq - argv[i])), file.readAll());
    }
    QApplication::clipboard()->setMimeData(data);
    std::printf("owning\n");
    std::fflush(stdout);
    return app.exec();
}
