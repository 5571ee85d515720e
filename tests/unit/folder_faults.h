#pragma once

// Folders and disks that refuse writing, made so whoever runs the test: root writes into any
// folder whatever its mode says, so for root the capability that lets it is set aside while the
// folder is to refuse it; a full disk is a limit on the size of any file the process writes.

#include <QFile>
#include <QString>

#include <csignal>
#include <cstdint>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// The folder's mode allows reading only, and the calling thread (and threads it starts) cannot
// override that until this ends.
class Unwritable_Folder {
public:
    explicit Unwritable_Folder(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~Unwritable_Folder()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Unwritable_Folder(const Unwritable_Folder &) = delete;
    Unwritable_Folder &operator=(const Unwritable_Folder &) = delete;

private:
    QString path_;
    __user_cap_header_struct header_ {};
    __user_cap_data_struct saved_[2] {};
    bool lowered_ = false;
};

// No file grows beyond the given size until this ends: a write past it fails (EFBIG), as a write
// to a full disk does (ENOSPC).
class Full_Disk {
public:
    explicit Full_Disk(rlim_t room = 0)
    {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Full_Disk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    Full_Disk(const Full_Disk &) = delete;
    Full_Disk &operator=(const Full_Disk &) = delete;

private:
    rlimit old_ {};
    void (*old_handler_)(int) = nullptr;
};
