// Whole reads and writes through a pipe, which hands data over in whatever pieces its writer and
// its buffer make, and a read that a signal interrupts while it waits.

#include "shared/descriptor.h"
#include "shared/posix_io.h"
#include "shared/process_table.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <span>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> signals_caught {0};

void Count_Signal(int) { ++signals_caught; }

struct Pipe {
    Descriptor read_end;
    Descriptor write_end;
    Pipe()
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read_end = Descriptor(ends[0]);
            write_end = Descriptor(ends[1]);
        }
    }
};

} // namespace

class Tst_Posix_Io : public QObject {
    Q_OBJECT

private slots:
    void whole_through_a_pipe_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<qsizetype>("asked");
        QTest::addColumn<qsizetype>("read");
        const QByteArray mega(1 << 20, 'm');
        QTest::newRow("pieces that fill the buffer") << QList<QByteArray>{"abc", "defg", "hijkl"} << qsizetype(12) << qsizetype(12);
        QTest::newRow("the end comes first") << QList<QByteArray>{"abc", "defg"} << qsizetype(10) << qsizetype(7);
        QTest::newRow("no more than asked") << QList<QByteArray>{"abcdefghij"} << qsizetype(4) << qsizetype(4);
        QTest::newRow("empty pieces") << QList<QByteArray>{"", "ab", ""} << qsizetype(5) << qsizetype(2);
        // The pipe takes a part and the writer waits for the reader: writes and reads come short.
        QTest::newRow("more than the pipe holds")
            << QList<QByteArray>{mega, "x" + mega} << qsizetype(2 * mega.size() + 1) << qsizetype(2 * mega.size() + 1);
    }

    void whole_through_a_pipe()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(qsizetype, asked);
        QFETCH(qsizetype, read);
        Pipe pipe;
        QVERIFY(pipe.read_end.Get() >= 0);
        bool written = false;
        std::thread writer([&pipe, &pieces, &written] {
            const std::vector<QByteArrayView> views(pieces.cbegin(), pieces.cend());
            written = Write_All(pipe.write_end.Get(), std::span(views));
            pipe.write_end = Descriptor();
        });
        QByteArray got(asked, Qt::Uninitialized);
        const qsizetype count = Read_All(pipe.read_end.Get(), got.data(), asked);
        pipe.read_end = Descriptor();
        writer.join();
        QCOMPARE(count, read);
        QCOMPARE(got.left(count), pieces.join().left(read));
        QVERIFY(written);
    }

    // A signal that arrives while the read waits for data (one whose handler does not ask for
    // reads to restart) makes the system call give up; the read goes on.
    void a_signal_does_not_cut_a_read_short()
    {
        struct sigaction counting {};
        counting.sa_handler = Count_Signal;
        sigemptyset(&counting.sa_mask);
        struct sigaction old {};
        QVERIFY(::sigaction(SIGUSR1, &counting, &old) == 0);
        Pipe pipe;
        QVERIFY(pipe.read_end.Get() >= 0);
        const pid_t reader_id = ::gettid();
        const pthread_t reader = ::pthread_self();
        signals_caught = 0;
        std::thread interrupter([&] {
            for (int round = 1; round <= 3; ++round) {
                // Once the reader sleeps, in the read.
                for (;;) {
                    const std::optional<Process_Entry> entry = Read_Process_Entry(reader_id);
                    if (!entry || entry->state == 'S')
                        break;
                    ::sched_yield();
                }
                ::pthread_kill(reader, SIGUSR1);
                while (signals_caught < round)
                    ::sched_yield();
            }
            Write_All(pipe.write_end.Get(), QByteArrayView("abc"));
        });
        char got[3] = {};
        const qsizetype count = Read_All(pipe.read_end.Get(), got, 3);
        interrupter.join();
        ::sigaction(SIGUSR1, &old, nullptr);
        QCOMPARE(count, qsizetype(3));
        QCOMPARE(QByteArrayView(got, 3), QByteArrayView("abc"));
        QCOMPARE(signals_caught.load(), 3);
    }
};

QTEST_MAIN(Tst_Posix_Io)
#include "tst_posix_io.moc"
