#include "MakeListCommand.h"

#include "Notices.h"

namespace sorvale::desktop {

namespace fs = std::filesystem;

fs::path ChosenFile(const fs::path& name) {
    std::error_code error;
    fs::path full = fs::absolute(name, error);
    return error ? name : full;
}

fs::path ListFileBeside(const fs::path& itemData, const GradeOption& grade) {
    // The caption is UTF-8 on Windows too, as the front ends read it.
    return itemData.parent_path() / ArgPath(ListFileName(grade));
}

namespace {

// Thrown from a progress call when the user asked to stop; never leaves MakeListCommand.
struct StopRequested {};

StatusLine StatusOf(const MakeListResult& made) {
    // Where the link goes in the translated line: a byte no count or text holds.
    constexpr std::string_view link = "\x01";
    // TRANSLATORS: the line under the controls once a list is written: "8 items in "List of
    // items D-Grade.txt"". The first %s is the count of items, in its own words ("%s item"),
    // the second the list's name, a link to its folder.
    const std::string line =
        TrFormat("%s in \"%s\"", ItemCount(made.Items, ShownNumber(made.Items)), link);
    const std::size_t at = line.find(link);
    const std::string name = DisplayName(made.ListFile.filename());
    if (at == std::string::npos)
        return {line, name, ""};
    return {line.substr(0, at), name, line.substr(at + link.size())};
}

} // namespace

MakeListResult MakeListCommand(const fs::path& chosenFile, std::span<const GradeButton> buttons,
                  RunProgress* progress, std::stop_token stop) {
    MakeListResult made;
    const std::optional<GradeOption> grade = SelectedGrade(buttons);
    if (!grade)
        return made;
    if (chosenFile.empty()) {
        made.Result = MakeListResult::Outcome::NoFileChosen;
        made.Shown = {Notice::Kind::Message, Tr(kSelectTheFile)};
        return made;
    }
    made.ItemData = ChosenFile(chosenFile);
    made.ListFile = ListFileBeside(made.ItemData, *grade);
    const auto stopIfAsked = [&] {
        if (stop.stop_requested())
            throw StopRequested{};
    };
    ScanOptions options;
    options.Progress = [&](std::uint64_t read, std::uint64_t size) {
        if (progress != nullptr)
            progress->Reading(read, size);
        stopIfAsked();
    };
    // The write calls back while it waits for another program to let go of the old list,
    // and as it goes; a stop thrown from there leaves the old list as it was.
    const auto onWrite = [&] {
        if (progress != nullptr)
            progress->Writing();
        stopIfAsked();
    };
    bool writingList = false; // the list, beside the item data
    try {
        stopIfAsked();
        const std::string_view key = grade->Key;
        ScanResult read =
            ReadItemLists(made.ItemData, std::span(&key, 1), std::span(&made.ListFile, 1), options);
        onWrite();
        writingList = true;
        WriteListFile(made.ListFile, read.Lists.front(), onWrite);
        writingList = false;
        made.Items = read.Lists.front().Count();
        made.Result = MakeListResult::Outcome::Written;
        made.Status = StatusOf(made);
        // UTF-16 and UTF-32 with a byte order mark are read; wide text that is not (UTF-32
        // without a mark) is what the user is told of.
        if (!read.WideText.empty())
            made.Shown = {Notice::Kind::Warning,
                          // TRANSLATORS: the file's name, then "32-bit (UTF-32)".
                          TrFormat("%s looks like %s text without a byte order mark, in which "
                                   "no item can be found. Save it with a byte order mark, as "
                                   "Unicode (UTF-16) or as 8-bit (ANSI) text, and make the "
                                   "list again.",
                                   DisplayName(made.ItemData), Tr(read.WideText.c_str()))};
    } catch (const StopRequested&) {
        made.Result = MakeListResult::Outcome::Cancelled;
    } catch (...) {
        made.Result = MakeListResult::Outcome::Failed;
        made.Shown = {Notice::Kind::Error, CurrentErrorMessage()};
        // Why, and then what the user can do about a folder that takes no list.
        if (writingList)
            made.Shown.Text += "\n\n" + std::string(Tr(kListNotWrittenAdvice));
    }
    return made;
}

} // namespace sorvale::desktop
