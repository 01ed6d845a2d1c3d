// The floor a Qt 6 program sets for "start to picture fully painted": a bare window that only
// paints one QImage, read with Qt's own reader on a thread while the application object is
// made. No menu, status line or scroll bars. bench/view/run.sh runs it beside the viewers.
//
// usage: view_bare_qt PICTURE
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <future>
#include <string>

namespace {
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QImage image) : image_(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.drawImage(event->rect(), image_, event->rect());
    }

public:
    const QImage& image() const { return image_; }

private:
    QImage image_;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string path = argv[1];
    // Qt's image reader looks up its plugins through the library paths, which the application
    // object resets while it is made: the reader finds its plugins first.
    std::promise<void> pluginsFound;
    auto reading = std::async(std::launch::async, [&path, &pluginsFound] {
        QImageReader::supportedImageFormats();
        pluginsFound.set_value();
        return QImage(QString::fromStdString(path));
    });
    pluginsFound.get_future().wait();
    QApplication app(argc, argv);
    PictureWidget widget(reading.get());
    QSize screen = app.primaryScreen()->availableSize();
    widget.resize(std::min(widget.image().width(), screen.width()), std::min(widget.image().height(), screen.height()));
    widget.show();
    return app.exec();
}
