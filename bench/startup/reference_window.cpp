// The plain Qt Widgets window the tool's start is measured against: the tool's size and
// components (two buttons, a label, a text box, two painted areas) with its Chinese texts,
// made the ordinary way.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

class PaintedArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("二维码制作工具 BY Dorvo"));
    window.setFixedSize(380, 250);
    (new PaintedArea(&window))->setGeometry(0, 8, 208, 200);
    (new PaintedArea(&window))->setGeometry(64, 96, 72, 32);
    (new QLabel(QString::fromUtf8("文本内容"), &window))->setGeometry(208, 0, 80, 24);
    (new QPlainTextEdit(&window))->setGeometry(208, 24, 160, 88);
    (new QPushButton(QString::fromUtf8("添加LOGO"), &window))->setGeometry(208, 128, 152, 32);
    (new QPushButton(QString::fromUtf8("生成并保存二维码"), &window))
        ->setGeometry(208, 176, 152, 32);
    window.show();
    return application.exec();
}
