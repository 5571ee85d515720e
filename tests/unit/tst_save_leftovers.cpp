// The hidden files that saves write beside their targets: what a save that never ended leaves
// behind is cleared away by the next save in that folder, and nothing else is. Real files in a
// scratch folder; real child processes stand for other editors, running or gone.

#include "test_files.h"

#include "documents/replacing_file.h"
#include "documents/save_leftovers.h"
#include "shared/file_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that, while it runs, holds the save lock on a file when given one, and runs a
// piece of work before it waits to be let go. Only system calls and our own save code run in
// the child: nothing there touches the test's Qt state.
class Child {
public:
    explicit Child(const QByteArray &locked_path = QByteArray(), void (*work)(const QByteArray &) = nullptr,
                   const QByteArray &work_argument = QByteArray())
    {
        if (::pipe2(ready_, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(release_[1]);
            if (!locked_path.isEmpty()) {
                const int fd = ::open(locked_path.constData(), O_WRONLY | O_CLOEXEC);
                if (fd < 0 || !Hold_File_Lock(fd))
                    ::_exit(1);
            }
            if (work)
                work(work_argument);
            char byte = 1;
            if (::write(ready_[1], &byte, 1) != 1)
                ::_exit(1);
            [[maybe_unused]] const ssize_t released = ::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready_[1]);
        ::close(release_[0]);
        char byte = 0;
        ready = pid_ > 0 && ::read(ready_[0], &byte, 1) == 1;
        ::close(ready_[0]);
    }
    ~Child() { End(); }

    pid_t Pid() const { return pid_; }

    // Lets the child end, and waits until it has.
    void End()
    {
        if (pid_ <= 0)
            return;
        ::close(release_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    void Kill()
    {
        ::kill(pid_, SIGKILL);
        End();
    }

    bool ready = false;

private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
};

QStringList Save_Files(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral(".velk-save-*")},
                                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

constexpr qsizetype kPiece = qsizetype(1) << 20;
constexpr int kBigPieces = 150;

// A save of a 150 MB script that has written all but its last piece when the parent is told.
void Save_Big_Script(const QByteArray &path)
{
    // Kept beyond this routine: the child waits with the save half done until it is killed.
    auto *file = new Replacing_File(QFile::decodeName(path));
    if (!file->Open())
        ::_exit(1);
    const QByteArray piece = QByteArray("print 1234567890\r\n").repeated(kPiece / 18 + 1).left(kPiece);
    for (int i = 0; i + 1 < kBigPieces; ++i) {
        if (!file->Write(piece))
            ::_exit(1);
    }
}

} // namespace

class Tst_Save_Leftovers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void only_files_of_ended_saves_removed_data();
    void only_files_of_ended_saves_removed();
    void save_killed_mid_write_cleared_by_the_next_save();

private:
    QString Path(const QString &name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void Tst_Save_Leftovers::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void Tst_Save_Leftovers::cleanup() { dir_.reset(); }

void Tst_Save_Leftovers::only_files_of_ended_saves_removed_data()
{
    // In the name, "DEAD" stands for the id of a process that has ended, "LIVE" for one that runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("locked_by_running_process");
    QTest::addColumn<int>("untouched_minutes");
    QTest::addColumn<bool>("removed");
    QTest::newRow("writer ended") << ".velk-save-DEAD-1a2b" << "file" << false << 0 << true;
    QTest::newRow("writer ended long ago") << ".velk-save-DEAD-ffffffff" << "file" << false << 600 << true;
    QTest::newRow("locked by a running writer") << ".velk-save-LIVE-1a2b" << "file" << true << 0 << false;
    QTest::newRow("locked, though the id in the name has ended")
        << ".velk-save-DEAD-1a2b" << "file" << true << 0 << false;
    QTest::newRow("locked and untouched for hours") << ".velk-save-LIVE-1a2b" << "file" << true << 600 << false;
    QTest::newRow("writer runs, not yet locked") << ".velk-save-LIVE-1a2b" << "file" << false << 0 << false;
    QTest::newRow("unlocked for hours, its id now another process's")
        << ".velk-save-LIVE-1a2b" << "file" << false << 600 << true;
    QTest::newRow("directory of that name") << ".velk-save-DEAD-1a2b" << "dir" << false << 0 << false;
    QTest::newRow("symbolic link of that name") << ".velk-save-DEAD-1a2b" << "link" << false << 0 << false;
    QTest::newRow("named pipe of that name") << ".velk-save-DEAD-1a2b" << "fifo" << false << 0 << false;
    QTest::newRow("not hidden") << "velk-save-DEAD-1a2b" << "file" << false << 0 << false;
    QTest::newRow("no tag") << ".velk-save-DEAD" << "file" << false << 0 << false;
    QTest::newRow("tag not hexadecimal") << ".velk-save-DEAD-xyz" << "file" << false << 0 << false;
    QTest::newRow("tag in capitals") << ".velk-save-DEAD-1A2B" << "file" << false << 0 << false;
    QTest::newRow("something after the tag") << ".velk-save-DEAD-1a2b.bak" << "file" << false << 0 << false;
    QTest::newRow("no process id") << ".velk-save--1a2b" << "file" << false << 0 << false;
    QTest::newRow("script of the user") << "script.bas" << "file" << false << 0 << false;
}

void Tst_Save_Leftovers::only_files_of_ended_saves_removed()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, locked_by_running_process);
    QFETCH(int, untouched_minutes);
    QFETCH(bool, removed);

    Child ended;
    QVERIFY(ended.ready);
    const pid_t dead = ended.Pid();
    ended.End();
    Child running;
    QVERIFY(running.ready);
    name.replace(QLatin1String("DEAD"), QString::number(dead));
    name.replace(QLatin1String("LIVE"), QString::number(running.Pid()));

    const QString path = Path(name);
    const QByteArray encoded = QFile::encodeName(path);
    const QString target = Path(QStringLiteral("target.bas"));
    QVERIFY(Write_File(target, "target"));
    if (kind == QLatin1String("file"))
        QVERIFY(Write_File(path, "half a save"));
    else if (kind == QLatin1String("dir"))
        QVERIFY(QDir(dir_->path()).mkdir(name));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    if (untouched_minutes) {
        const timespec times[2] = {{::time(nullptr) - untouched_minutes * 60, 0}, {::time(nullptr) - untouched_minutes * 60, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    std::unique_ptr<Child> writer;
    if (locked_by_running_process) {
        writer = std::make_unique<Child>(encoded);
        QVERIFY(writer->ready);
    }

    Remove_Save_Leftovers(QFile::encodeName(dir_->path()));

    struct stat info {};
    QCOMPARE(::lstat(encoded.constData(), &info) != 0, removed);
    QCOMPARE(QFileInfo(target).size(), 6);
}

void Tst_Save_Leftovers::save_killed_mid_write_cleared_by_the_next_save()
{
    const QString big = Path(QStringLiteral("big.bas"));
    Child killed({}, Save_Big_Script, QFile::encodeName(big));
    QVERIFY(killed.ready);
    const QStringList left = Save_Files(dir_->path());
    QCOMPARE(left.size(), 1);
    QVERIFY(left[0].startsWith(QStringLiteral(".velk-save-%1-").arg(killed.Pid())));
    QCOMPARE(QFileInfo(Path(left[0])).size(), (kBigPieces - 1) * kPiece);
    killed.Kill();

    Replacing_File next(Path(QStringLiteral("other.bas")));
    QVERIFY(next.Open());
    QVERIFY(next.Write("next"));
    QVERIFY(next.Commit());

    QCOMPARE(Save_Files(dir_->path()), QStringList());
    QVERIFY(!QFile::exists(big));
    QFile other(Path(QStringLiteral("other.bas")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("next"));
}

QTEST_GUILESS_MAIN(Tst_Save_Leftovers)
#include "tst_save_leftovers.moc"
