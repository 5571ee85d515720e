// Handing a web address to the desktop on Linux: xdg-open gets it as its one argument, with no
// shell in between, and the program goes on without waiting. A stand-in xdg-open on a scratch PATH
// writes down what it was given.

#include "platform/failure_report.h"
#include "platform/real_factories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class Tst_Real_Url_Opener : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        old_path_ = qgetenv("PATH");
        bin_ = std::make_unique<QTemporaryDir>();
        QVERIFY(bin_->isValid());
    }

    void cleanup()
    {
        qputenv("PATH", old_path_);
        bin_.reset();
    }

    void address_goes_whole_to_a_detached_handler()
    {
        // Waits for the go sign that the test gives only after Open_Url has returned; a caller
        // that waited for the handler would make it give up and write "waited".
        const QByteArray script =
            "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "i=0\n"
            "while [ ! -e \"$dir/go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
            "if [ -e \"$dir/go\" ]; then state=detached; else state=waited; fi\n"
            "{ printf '%s\\n' \"$state\" \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$dir/args.tmp\"\n"
            "mv \"$dir/args.tmp\" \"$dir/args\"\n";
        QFile handler(QDir(bin_->path()).filePath(QStringLiteral("xdg-open")));
        QVERIFY(handler.open(QIODevice::WriteOnly));
        handler.write(script);
        handler.close();
        QVERIFY(handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin_->path().toLocal8Bit() + ":/usr/bin:/bin");

        const QString address = QStringLiteral("https://tutorial.example/a b;touch %1/pwned&$(id)")
                                    .arg(bin_->path());
        platform::Make_Real_Url_Opener()->Open_Url(address);
        QFile go(QDir(bin_->path()).filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        const QString written = QDir(bin_->path()).filePath(QStringLiteral("args"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), 20000);
        QFile args(written);
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(args.readAll()),
                 QStringLiteral("detached\n1\n") + address + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(QDir(bin_->path()).filePath(QStringLiteral("pwned"))));
    }

    void handler_that_cannot_start_throws_its_reason()
    {
        qputenv("PATH", bin_->path().toLocal8Bit());
        QString reason;
        try {
            platform::Make_Real_Url_Opener()->Open_Url(QStringLiteral("https://tutorial.example/"));
        } catch (const Failure &failure) {
            reason = QString::fromUtf8(failure.what());
        }
        QVERIFY2(reason.contains(QLatin1String("No such file or directory")), qPrintable(reason));
    }

private:
    QByteArray old_path_;
    std::unique_ptr<QTemporaryDir> bin_;
};

QTEST_GUILESS_MAIN(Tst_Real_Url_Opener)
#include "tst_real_url_opener.moc"
