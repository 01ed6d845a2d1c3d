// Another program on the clipboard, for the clipboard tests: offers the bytes of each FILE under
// its TYPE and keeps the clipboard until it is ended. With --hang it stops answering once the
// clipboard is its own, as a hung program would.
//   clipboard_owner [--hang] TYPE=FILE...
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool fHang = false;
    auto* data = new QMimeData;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--hang") == 0) {
            fHang = true;
            continue;
        }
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
    if (fHang)
        QTimer::singleShot(300, [] {
            for (;;) pause();   // holds the selection and never answers again
        });
    return app.exec();
}
