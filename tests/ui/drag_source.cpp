// A window to drag files from, as a file manager's, for the tests that drop them on Kelpo: a
// press on it starts dragging the files its command line names, and once the drag ends it prints
// what the target did with it ("copy", "move", "link" or "none"). It goes on running until it is
// ended: a target may still be reading the files' names from it after the drop.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class TDragSource : public QLabel
{
public:
    explicit TDragSource(QList<QUrl> files)
        : QLabel(QStringLiteral("drag me"))
        , Files(std::move(files))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setAlignment(Qt::AlignCenter);
        resize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(Files);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        std::puts(done == Qt::CopyAction ? "copy"
                : done == Qt::MoveAction ? "move"
                : done == Qt::LinkAction ? "link"
                                         : "none");
        std::fflush(stdout);
    }

private:
    QList<QUrl> Files;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (int i = 1; i < argc; ++i)
        files.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    TDragSource source(files);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
