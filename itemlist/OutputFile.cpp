#include "OutputFile.h"

#include <atomic>
#include <string>

namespace sorvale {

namespace fs = std::filesystem;

std::error_code
OutputFile::MakeTemporary(const fs::path& folder,
                          const std::function<std::error_code(const fs::path&)>& make) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        temp_ = TemporaryPath(folder, counter++);
        slot_ = Remember(temp_);
        const std::error_code error = make(temp_);
        if (!error)
            return {};
        // Nothing was made: nothing to remove later.
        Forget(slot_);
        slot_ = -1;
        temp_.clear();
        if (!NameTaken(error) || attempt > 100)
            return error;
    }
}

namespace {

class OutputErrors : public std::error_category {
public:
    const char* name() const noexcept override { return "output"; }
    std::string message(int error) const override {
        switch (static_cast<OutputError>(error)) {
        case OutputError::kNoReader:
            return "No program is reading from it";
        }
        return "Error " + std::to_string(error);
    }
};

} // namespace

const std::error_category& OutputCategory() {
    static const OutputErrors category;
    return category;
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
// A new file takes the permissions its folder passes on.
std::error_code OutputFile::TakeAttributesOf(const fs::path&) {
    return {};
}
#endif

} // namespace sorvale
