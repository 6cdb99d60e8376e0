/*
 * Keeps a temporary file and its name in step, so that a list which is not finished leaves nothing
 * behind. MakeTemporary draws random names until the system-specific `make` succeeds and holds the
 * name in temp_ and in a slot the interrupt handler can read. From there one of two ends follows:
 * Commit renames the file and calls Committed, or Discard removes it, at the latest from the
 * destructor. The output error category gives the refusals of the file layer their wording.
 */
#include "OutputFile.h"

#include "Errors.h"
#include "Texts.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace sorvale {

namespace {

// ".sorvale-", 16 random hexadecimal digits and ".tmp": short, so that any name the file
// system takes can be replaced, and not to be guessed by another user who would take it
// first.
std::string RandomTemporaryName() {
    static thread_local std::random_device random;
    const std::uint64_t bits = (std::uint64_t{random()} << 32) ^ random();
    char name[32];
    // Padded with zeros, since IsTemporaryName accepts exactly 16 digits: bits of 0x2a give
    // fourteen zeros and "2a". The name takes 29 characters and the final zero, within the 32.
    std::snprintf(name, sizeof name, ".sorvale-%016llx.tmp", static_cast<unsigned long long>(bits));
    return name;
}

} // namespace

std::error_code
OutputFile::MakeTemporary(const std::function<std::error_code(const std::string&)>& make) {
    for (int attempt = 0;; ++attempt) {
        temp_ = RandomTemporaryName();
        // Before the file is made, so that a signal arriving right after `make` still finds the
        // name to remove.
        slot_ = Remember(temp_);
        const std::error_code error = make(temp_);
        if (!error)
            return {};
        // Nothing was made: nothing to remove later.
        Forget(slot_);
        slot_ = -1;
        // After a collision the name is another file's; left in temp_, it would have Discard
        // remove that file.
        temp_.clear();
        // Only a taken name is worth another draw; the 102nd collision is returned as the error.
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
            return Tr("No program is reading from it");
        case OutputError::kSocket:
            return Tr(words::kSocket);
        case OutputError::kPlantedLink:
            return Tr("It is a link that another user made in a shared folder, and is not "
                      "followed");
        case OutputError::kOthersFile:
            return Tr("It belongs to another user, in a shared folder where only its owner "
                      "may replace it");
        case OutputError::kReplacedMeanwhile:
            return Tr("Another file took its name while the list was made; it is left as it is");
        case OutputError::kFifo:
            return Tr("It is a pipe (FIFO), not a file; it is left as it is");
        case OutputError::kDevice:
            return Tr("It is a device, not a file; it is left as it is");
        case OutputError::kOthersFifo:
            return Tr("It is a pipe (FIFO) in a folder that others may write to, and not "
                      "yours; it is left as it is");
        case OutputError::kOthersDevice:
            return Tr("It is a device in a folder that others may write to, and not yours; it "
                      "is left as it is");
        }
        return TrFormat("Error %s", std::to_string(error));
    }
};

} // namespace

const std::error_category& OutputCategory() {
    // Error categories compare by address, so every code must refer to this one object.
    static const OutputErrors category;
    return category;
}

namespace {

// What the file layer does where no caller watches: nothing more than the system does.
ListFileEvents& NoEvents() {
    static ListFileEvents none;
    return none;
}

} // namespace

OutputFile::OutputFile(ListFileEvents* events)
    : events_(events != nullptr ? *events : NoEvents()) {}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() noexcept {
    Close();
    if (!temp_.empty())
        RemoveName(temp_);
    // After the removal, so that an interrupt in between still finds the name.
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
}

// Called once the rename has succeeded: with temp_ empty, the destructor's Discard removes
// nothing.
void OutputFile::Committed() noexcept {
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    unnamed_ = false;
}

std::error_code OutputFile::Close() {
    if (handle_.close())
        return {};
#ifdef _WIN32
    return {static_cast<int>(::GetLastError()), std::system_category()};
#else
    return {errno, std::system_category()};
#endif
}

} // namespace sorvale
