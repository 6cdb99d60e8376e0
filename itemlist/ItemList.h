// Item lists: the grade table and the engine that turns an item data file into the
// list of the names of every item of one grade (or of several grades in one pass).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorvale {

// One grade choice: the caption the user sees (it also names the list file) and the
// literal searched for in each line of the item data file.
struct GradeOption {
    std::string Caption;
    std::string Key;
};

// The grades in their fixed order. The first ("No-Grade") is never offered to the user.
extern const std::array<GradeOption, 6> GradeTable;

// Every failure of a run: the message is what the user reads.
class ItemListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the engine gets its bytes from. Read fills at most `capacity` bytes and returns
// how many it gave; 0 means the end of the data. Failures throw ItemListError.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(char* dst, std::size_t capacity) = 0;

    // Whether bytes already read can be read again (a regular file's can). Then a long
    // name need not be held in memory while its line is read, only once the line turns
    // out to join a list.
    virtual bool CanReadAgain() const { return false; }
    // Reads the `size` bytes at `offset` of the data again.
    virtual void ReadAgain(std::uint64_t offset, char* dst, std::size_t size);
};

inline constexpr std::size_t kDefaultBlockSize = 256 * 1024;

// Which inner loop scans the data: the fastest this processor has, or a named one.
enum class ScanKernel { Fastest, Sse2, Plain };

inline constexpr std::uint64_t kDefaultMinRangeSize = 4 * 1024 * 1024;

struct ScanOptions {
    ScanOptions(std::size_t block = kDefaultBlockSize, ScanKernel inner = ScanKernel::Fastest)
        : blockSize(block), kernel(inner) {}

    // How many bytes are read at a time. Lines longer than this are handled too, with
    // memory bounded by the block size (plus the names that end up in a list).
    std::size_t blockSize;
    ScanKernel kernel;
    // How many threads scan data that can be read at any offset (a regular file): each
    // takes a range of whole lines, with its own buffer and lists. Fewer are used when
    // the data is small: no range is shorter than `minRangeSize`.
    unsigned threads = 1;
    std::uint64_t minRangeSize = kDefaultMinRangeSize;
    // Tests only: where the ranges are cut (each range then starts at the first line that
    // starts at or after its cut). Empty: evenly, by `threads`.
    std::vector<std::uint64_t> cuts;
};

// Data that can be read at any offset, by several threads at once (a regular file).
class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;
    // The size when the data was opened; a shorter read before it is a failure.
    virtual std::uint64_t Size() const = 0;
    // Reads up to `capacity` bytes at `offset`; returns how many, 0 at the end.
    virtual std::size_t ReadAt(std::uint64_t offset, char* dst, std::size_t capacity) = 0;
    // Reads exactly `size` bytes at `offset`; data that ends before them was changed
    // while it was read.
    void ReadExactlyAt(std::uint64_t offset, char* dst, std::size_t size);
};

// The names of the items of one grade. The text of a list is each name followed by CR LF,
// the name found last first. It is kept that way as it grows, in blocks that are never
// moved: each block fills from its end, and the newest block comes first.
class ItemList {
public:
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Bytes in the text.
    std::size_t Size() const { return size_; }

    // Adds the newest entry.
    void Add(std::string_view name);
    // Puts the entries of `newer`, all found after these, in front of them, without
    // copying them.
    void Join(ItemList&& newer);

    // The text, newest first.
    std::string Text() const;
    // Hands the text to `write` in consecutive pieces (a block each), without building it
    // whole.
    void WriteText(const std::function<void(std::string_view)>& write) const;

private:
    struct FreeBlock {
        void operator()(char* bytes) const noexcept;
    };
    struct Block {
        std::unique_ptr<char[], FreeBlock> bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    std::size_t count_ = 0;
    std::size_t size_ = 0;
};

// Collects, in one pass over the data, the list of every key: lists[i] belongs to keys[i].
// A line belongs to a key when it holds the key (an exact byte substring) and a "[";
// its entry is the text from the line's first "[" up to the next "]", or to the end of
// the line when no "]" follows.
std::vector<ItemList> CollectItemLists(ByteSource& source, std::span<const std::string_view> keys,
                                       const ScanOptions& options = {});
// The same over ranges of whole lines, scanned by `options.threads` threads at once.
std::vector<ItemList> CollectItemLists(RandomAccessSource& source,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options = {});
std::vector<ItemList> CollectItemLists(const std::filesystem::path& path,
                                       std::span<const std::string_view> keys,
                                       const ScanOptions& options = {});

// Runs work(0) to work(count - 1), none of which may throw: work(0) on this thread and, when
// `parallel`, the others each on a thread of its own. Whatever cannot get a thread (a
// process limit, a small address space) is run on this thread after work(0). Returns when
// all are done.
void RunEach(std::size_t count, bool parallel, const std::function<void(std::size_t)>& work);

// A path as 8-bit text for messages: its bytes where names are bytes, UTF-8 on Windows.
std::string DisplayName(const std::filesystem::path& path);

// "List of items " + caption + ".txt"
std::string ListFileName(const GradeOption& grade);

// The first `size` bytes of a file (fewer if it is shorter).
std::string ReadHead(const std::filesystem::path& path, std::size_t size);

// Writes the text of `list` to `target`, replacing what it held. A regular file (or a new one) is
// replaced atomically: either the old content stays or the new one is complete. A target
// that exists and is not a regular file (a device, a FIFO) is written to directly.
// Symbolic links are followed. Messages name the file as `shownAs`, or as `target` when
// that is empty.
void WriteListFile(const std::filesystem::path& target, const ItemList& list,
                   const std::filesystem::path& shownAs = {});

// Makes the folder that holds `file` the current folder, where MakeItemList writes its
// list: the desktop program puts each list beside its item data file. A folder that cannot
// be made current (it was removed, say) is an ItemListError that names it.
void EnterFolderOf(const std::filesystem::path& file);

// Reads the item data file at `path`, puts the list of `grade` into `buffer` and writes
// it to ListFileName(grade) in the current folder. When the input cannot be read, `buffer`
// and the list file stay as they were; when the list file cannot be written, `buffer`
// holds the new list all the same, and the message names the list by its full path.
void MakeItemList(const std::filesystem::path& path, const GradeOption& grade, ItemList& buffer);
// The same with the item data read from `source`.
void MakeItemList(ByteSource& source, const GradeOption& grade, ItemList& buffer);

} // namespace sorvale
