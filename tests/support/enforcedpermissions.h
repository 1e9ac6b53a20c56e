// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While alive, file permissions bind the calling thread even when the tests run as root (as they do in CI): the
// capabilities that let root read and enter any folder are lifted from the effective set and restored afterwards.
// Capabilities belong to a thread, and a new thread inherits those of the thread that starts it: so Qt's global thread
// pool is emptied on the way in, and the threads it starts meanwhile (from the constructing thread, as the window's
// work on the results does) are bound too; it is emptied again on the way out. Other threads are not affected.
class EnforcedPermissions final
{
public:
    EnforcedPermissions()
    {
        if (::geteuid() != 0) {
            m_active = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        QThreadPool::globalInstance()->waitForDone();
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~EnforcedPermissions()
    {
        if (!m_lowered)
            return;
        QThreadPool::globalInstance()->waitForDone();
        ::syscall(SYS_capset, &m_header, m_saved);
    }
    EnforcedPermissions(const EnforcedPermissions&) = delete;
    EnforcedPermissions& operator=(const EnforcedPermissions&) = delete;

    // Returns false when root's overrides could not be lifted; a test then has nothing to check.
    bool isActive() const { return m_active; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
    bool m_lowered = false;
};
