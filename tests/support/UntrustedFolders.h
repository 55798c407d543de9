#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace testing_support {

// A folder a root process must not keep its files in (see platform::RootFilePolicy),
// staged by giving an existing folder this mode and asking the policy for this owner.
struct UntrustedFolder {
    const char* name;
    mode_t mode;
    uid_t policyOwner;
};

// Every way a folder fails the policy short of being a link; the reader and the writer refuse the same ones.
inline std::vector<UntrustedFolder> untrustedFolders()
{
    const uid_t me = ::geteuid();
    return {
        {"writable by everyone", 0777, me},
        {"writable by the group", 0775, me},
        {"owned by someone else", 0755, me + 1},
    };
}

} // namespace testing_support
