#include "OutputFile.h"

#include <atomic>

namespace sorvale {

namespace fs = std::filesystem;

int OutputFile::MakeTemporary(const fs::path& folder,
                              const std::function<int(const fs::path&)>& make) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        temp_ = TemporaryPath(folder, counter++);
        slot_ = Remember(temp_);
        const int error = make(temp_);
        if (error == 0)
            return 0;
        // Nothing was made: nothing to remove later.
        Forget(slot_);
        slot_ = -1;
        temp_.clear();
        if (!NameTaken(error) || attempt > 100)
            return error;
    }
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() noexcept {
    Close();
    if (!temp_.empty())
        RemoveName(temp_);
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
}

#ifdef _WIN32
// A new file takes the permissions its folder passes on; a link is any user's to follow.
int OutputFile::TakeAttributesOf(const fs::path&) {
    return 0;
}

bool MayFollowLink(const fs::path&) {
    return true;
}
#endif

} // namespace sorvale
