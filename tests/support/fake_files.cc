/*
 * Answers file calls from a map of normalized absolute paths to nodes, returning counts, handles
 * or negative errnos. An open turns a path into a numbered handle; reads, writes and locks then go
 * from handle to path to node. Most operations first ask Injected whether a scripted failure is
 * due, then check the path or handle, and only then touch the node and its own faults. Nodes are
 * never erased, so the path kept in an open handle still leads to a node. The private helpers take
 * no lock themselves.
 */
#include "support/fake_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace vornalix {

// The root gets inode 1 and the default working directory inode 2. CheckParents ends its climb at
// the root, so every other path depends on this node.
FakeFiles::FakeFiles() {
  nodes_["/"] = Node{EntryKind::kDirectory, "", true, false, nextInode_++};
  AddDirectory(cwd_);
}

// Works on the text alone, without looking at nodes. From /work, "a//b/./../c/" becomes
// "/work/a/c": empty and "." parts drop out, and ".." removes the part before it. An empty path
// gives the working directory.
std::string FakeFiles::Normalize(const std::string& path) const {
  std::string full = (!path.empty() && path[0] == '/') ? path : cwd_ + "/" + path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root has nothing to remove and stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

// Needs a normalized path, which has a leading slash and no trailing one. "/work/A.BAS" gives
// "/work"; "/work" has its only slash at 0 and gives "/", as does the root itself.
std::string FakeFiles::Parent(const std::string& normalized) const {
  std::size_t slash = normalized.rfind('/');
  return slash == 0 ? "/" : normalized.substr(0, slash);
}

// Climbs from the nearest parent to the root. The first parent that is missing or not a directory
// decides the errno, so the nearest one counts before those above it.
int FakeFiles::CheckParents(const std::string& normalized) const {
  if (normalized == "/") return 0;
  std::string parent = Parent(normalized);
  auto found = nodes_.find(parent);
  if (found == nodes_.end()) return -ENOENT;
  if (found->second.kind != EntryKind::kDirectory) return -ENOTDIR;
  return CheckParents(parent);
}

// Creates missing parents first by calling itself, which takes the mutex again on the same thread.
// Adding an existing directory gives it a fresh node and inode; its entries stay, since they are
// separate keys of the map.
void FakeFiles::AddDirectory(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::string normalized = Normalize(path);
  if (normalized != "/" && !nodes_.count(Parent(normalized))) AddDirectory(Parent(normalized));
  nodes_[normalized] = Node{EntryKind::kDirectory, "", true, false, nextInode_++};
}

// Adding a path again replaces the whole node, so its locks, ownership, refusal and read or write
// faults are lost. Set those after the file is added.
void FakeFiles::AddFile(const std::string& path, const std::string& content, bool ownerWritable) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::string normalized = Normalize(path);
  if (!nodes_.count(Parent(normalized))) AddDirectory(Parent(normalized));
  nodes_[normalized] = Node{EntryKind::kFile, content, ownerWritable, false, nextInode_++};
}

void FakeFiles::AddDevice(const std::string& path, SpecialKind special) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  AddFile(path, "");
  // AddFile has made the parents and a plain file node; changing its kind is what makes
  // OpenRefusal answer -ENODEV.
  Node& node = nodes_.at(Normalize(path));
  node.kind = EntryKind::kOther;
  node.special = special;
}

// The node stays in the map, so listings and Exists show it and CreateForWriting finds the name
// taken, while opens and Status report ENOENT.
void FakeFiles::AddDanglingLink(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  AddFile(path, "");
  nodes_.at(Normalize(path)).dangling = true;
}

// Holds one pending failure per operation: a second call before the first has fired replaces it,
// and replaces one set by RunOutOfMemory too.
void FakeFiles::FailNext(FakeOperation operation, int error, int skip) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  injections_[operation] = Injection{error, skip, false};
}

// The path must have been added already, because at() throws otherwise. Unlike an injection, this
// fault stays on the node and meets every matching read.
void FakeFiles::FailReadsAt(const std::string& path, std::size_t offset, int error,
                            bool shortFirst) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  Node& node = nodes_.at(Normalize(path));
  node.readFaultAt = offset;
  node.readFaultError = error;
  node.readFaultShortFirst = shortFirst;
}

std::size_t FakeFiles::OpenHandles() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return handles_.size();
}

std::vector<std::size_t> FakeFiles::WriteSizes() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return writeSizes_;
}

void FakeFiles::RunOutOfMemory(FakeOperation operation, int skip) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  injections_[operation] = Injection{0, skip, true};
}

// An empty result means go on. Callers test whether there is a value, not whether it is nonzero,
// so an injected error of 0 makes the operation return 0 without doing its work. With skip 2,
// calls one and two pass, the third fails and the fourth passes again.
std::optional<int> FakeFiles::Injected(FakeOperation operation) {
  // Counted before the outcome is known, so Calls includes the calls that fail.
  ++calls_[operation];
  auto found = injections_.find(operation);
  if (found == injections_.end()) return std::nullopt;
  if (found->second.skip > 0) {
    --found->second.skip;
    return std::nullopt;
  }
  Injection injection = found->second;
  // Erased before the throw below, so that running out of memory also happens just once.
  injections_.erase(found);
  if (injection.outOfMemory && operation == FakeOperation::kReadAt) return -ENOMEM;
  if (injection.outOfMemory) throw std::bad_alloc();
  return -injection.error;
}

int FakeFiles::Calls(FakeOperation operation) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = calls_.find(operation);
  return found == calls_.end() ? 0 : found->second;
}

bool FakeFiles::Exists(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return nodes_.count(Normalize(path)) > 0;
}

std::string FakeFiles::Content(const std::string& path) const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return nodes_.at(Normalize(path)).content;
}

// Sums every file on each call, so the figure follows growth and truncation without a running
// total. The caller must hold the mutex.
std::size_t FakeFiles::UsedBytes() const {
  std::size_t used = 0;
  for (const auto& [path, node] : nodes_) used += node.content.size();
  return used;
}

// Numbers only go up and are not reused, so a closed handle stays invalid. They start at 3, which
// leaves 0 free to mean "no holder" in a node's lockHolder.
int FakeFiles::NewHandle(const std::string& path, bool writing) {
  int handle = nextHandle_++;
  handles_[handle] = Handle{path, 0, writing};
  return handle;
}

// The order decides which errno wins: a bad parent comes before a missing entry, and that before
// the wrong kind of entry.
int FakeFiles::OpenRefusal(const std::string& normalized) const {
  if (int error = CheckParents(normalized)) return error;
  auto found = nodes_.find(normalized);
  if (found == nodes_.end() || found->second.dangling) return -ENOENT;
  if (found->second.kind == EntryKind::kDirectory) return -EISDIR;
  if (found->second.kind == EntryKind::kOther) return -ENODEV;
  return 0;
}

int FakeFiles::OpenForReading(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // Cleared before anything can fail, so an open that fails for another reason does not leave the
  // rule of an earlier one for LastRuleRefusal.
  lastRefusal_ = RuleRefusal{};
  if (auto error = Injected(FakeOperation::kOpenForReading)) return *error;
  std::string normalized = Normalize(path);
  if (int error = OpenRefusal(normalized)) return error;
  const RuleRefusal& refusal = nodes_.at(normalized).refusal;
  // Only this rule stops reading; a file with one of the directory rules still opens here and is
  // refused in OpenExistingForWriting.
  if (refusal.rule == OpenRule::kPseudoFileSystem) {
    lastRefusal_ = refusal;
    return -ENODEV;
  }
  return NewHandle(normalized, false);
}

int FakeFiles::OpenExistingForWriting(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  lastRefusal_ = RuleRefusal{};
  if (auto error = Injected(FakeOperation::kOpenExistingForWriting)) return *error;
  std::string normalized = Normalize(path);
  if (int error = OpenRefusal(normalized)) return error;
  const RuleRefusal& refusal = nodes_.at(normalized).refusal;
  if (refusal.rule != OpenRule::kNone && refusal.rule != OpenRule::kPseudoFileSystem) {
    lastRefusal_ = refusal;
    return -EACCES;
  }
  // Checked after the rules: both give -EACCES, but only a rule fills lastRefusal_. The content is
  // kept on opening; emptying it is left to Truncate.
  if (!nodes_.at(normalized).ownerWritable) return -EACCES;
  return NewHandle(normalized, true);
}

RuleRefusal FakeFiles::LastRuleRefusal() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return lastRefusal_;
}

// Makes new entries only, like an exclusive create: any existing node, even a directory or a
// dangling link, gives -EEXIST. It leaves lastRefusal_ as the last of the other opens set it.
int FakeFiles::CreateForWriting(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kCreateForWriting)) return *error;
  std::string normalized = Normalize(path);
  if (int error = CheckParents(normalized)) return error;
  if (nodes_.count(normalized)) return -EEXIST;
  nodes_[normalized] = Node{EntryKind::kFile, "", true, false, nextInode_++};
  return NewHandle(normalized, true);
}

int FakeFiles::OpenKeyboard() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kOpenKeyboard)) return *error;
  int handle = nextHandle_++;
  // The empty path belongs to no node, so code that looks up a handle's node must test keyboard
  // first.
  handles_[handle] = Handle{"", 0, false, true};
  return handle;
}

long FakeFiles::Read(int handle, char* buffer, std::size_t size) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kRead)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end()) return -EBADF;
  if (found->second.writing) return -EBADF;
  if (found->second.keyboard) {
    // The position is shared by all keyboard handles, so a second handle goes on where the first
    // stopped. Once the input is used up the count is 0, the end of the input.
    std::size_t count = std::min(size, keyboard_.size() - keyboardPosition_);
    std::memcpy(buffer, keyboard_.data() + keyboardPosition_, count);
    keyboardPosition_ += count;
    return static_cast<long>(count);
  }
  long count = ReadFile(nodes_.at(found->second.path), found->second.position, buffer, size);
  // A failed read leaves the position alone, so a retry starts at the same byte.
  if (count > 0) found->second.position += static_cast<std::size_t>(count);
  return count;
}

// Reads at the given offset without moving the handle's position, so it can be mixed with Read.
// The keyboard has no offsets and gives -ESPIPE, as a pipe would.
long FakeFiles::ReadAt(int handle, char* buffer, std::size_t size, std::uint64_t offset) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kReadAt)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.writing) return -EBADF;
  if (found->second.keyboard) return -ESPIPE;
  return ReadFile(nodes_.at(found->second.path), static_cast<std::size_t>(offset), buffer, size);
}

// The offset is not checked against the length: a read past the end returns 0, and a write of some
// bytes there fills the gap with zero bytes.
int FakeFiles::Seek(int handle, std::uint64_t offset) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kSeek)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end()) return -EBADF;
  if (found->second.keyboard) return -ESPIPE;
  found->second.position = static_cast<std::size_t>(offset);
  return 0;
}

long FakeFiles::ReadFile(const Node& node, std::size_t position, char* buffer,
                         std::size_t size) const {
  const std::string& content = node.content;
  // The inner min keeps a position past the end from wrapping the unsigned subtraction; such a
  // read has 0 bytes available.
  std::size_t available = content.size() - std::min(content.size(), position);
  std::size_t count = std::min(size, available);
  // With a fault at 50, a read of 40 bytes from 20 covers it. It fails, or with shortFirst returns
  // the 30 bytes before it, and the next read, from 50, fails. A read from 51 on is not touched.
  if (node.readFaultAt && count > 0 && position <= *node.readFaultAt &&
      *node.readFaultAt < position + count) {
    if (!node.readFaultShortFirst || position == *node.readFaultAt) return -node.readFaultError;
    count = *node.readFaultAt - position;
  }
  std::memcpy(buffer, content.data() + position, count);
  return static_cast<long>(count);
}

void FakeFiles::FailWritesAt(const std::string& path, std::size_t offset, int error,
                             bool shortFirst, std::size_t longerThan) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  Node& node = nodes_.at(Normalize(path));
  node.writeFaultAt = offset;
  node.writeFaultError = error;
  node.writeFaultShortFirst = shortFirst;
  node.writeFaultLongerThan = longerThan;
}

// Starts from a full write and lets each limit lower the count. With size 100 at position 100, 30
// bytes of capacity left and a file limit of 120, the result is 20 and EFBIG.
std::pair<std::size_t, int> FakeFiles::WriteStop(const Node& node, std::size_t position,
                                                 std::size_t size) const {
  std::pair<std::size_t, int> stop{size, 0};
  auto stopAt = [&stop](std::size_t count, int error) {
    // The strict comparison keeps the earlier stop on a tie, so a full disk is reported before a
    // quota that ends at the same byte.
    if (count < stop.first) stop = {count, error};
  };
  std::size_t used = UsedBytes();
  stopAt(capacity_ > used ? capacity_ - used : 0, ENOSPC);
  stopAt(quota_ > used ? quota_ - used : 0, EDQUOT);
  stopAt(sizeLimit_ > position ? sizeLimit_ - position : 0, EFBIG);
  if (node.writeFaultAt && size > node.writeFaultLongerThan && position <= *node.writeFaultAt &&
      *node.writeFaultAt < position + size) {
    stopAt(node.writeFaultShortFirst ? *node.writeFaultAt - position : 0, node.writeFaultError);
  }
  return stop;
}

long FakeFiles::Write(int handle, const char* data, std::size_t size) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kWrite)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.writing) return -EBADF;
  Node& node = nodes_.at(found->second.path);
  auto [count, error] = WriteStop(node, found->second.position, size);
  std::string& content = node.content;
  if (content.size() < found->second.position + count)
    content.resize(found->second.position + count);
  content.replace(found->second.position, count, data, count);
  found->second.position += count;
  if (count > 0) writeSizes_.push_back(count);
  // A partly taken write counts as success and hides the errno; the caller meets it on the next
  // write, when no byte fits. A stop without an errno returns 0.
  if (count == 0 && error != 0) return -error;
  return static_cast<long>(count);
}

int FakeFiles::Truncate(int handle) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kTruncate)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.writing) return -EBADF;
  nodes_.at(found->second.path).content.clear();
  // Without this, the next write would land at the old position and fill the start with zero
  // bytes.
  found->second.position = 0;
  return 0;
}

int FakeFiles::CutBackTo(int handle, std::uint64_t length) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kCutBackTo)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end() || !found->second.writing) return -EBADF;
  std::string& content = nodes_.at(found->second.path).content;
  content.resize(static_cast<std::size_t>(length));
  // The position moves to the new end, so the next write continues right after the bytes kept.
  found->second.position = static_cast<std::size_t>(length);
  return 0;
}

WriteRoom FakeFiles::RoomToGrow(int handle) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  WriteRoom room;
  if (auto error = Injected(FakeOperation::kRoomToGrow)) {
    // WriteRoom carries a positive errno, while Injected returns a negative one.
    room.error = -*error;
    return room;
  }
  if (handles_.find(handle) == handles_.end()) {
    room.error = EBADF;
    return room;
  }
  std::size_t used = UsedBytes();
  room.freeBytes = capacity_ > used ? capacity_ - used : 0;
  // The largest size_t stands for no limit here and is translated to the constant that callers of
  // HostFiles know.
  room.sizeLimit = sizeLimit_ == static_cast<std::size_t>(-1) ? kNoSizeLimit : sizeLimit_;
  return room;
}

int FakeFiles::Close(int handle) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = handles_.find(handle);
  if (found == handles_.end()) return -EBADF;
  if (!found->second.keyboard) {
    Node& node = nodes_.at(found->second.path);
    // Only the holder's own close gives up the lock; closing another handle on the same file
    // leaves it in place.
    if (node.lockHolder == handle) node.lockHolder = 0;
  }
  handles_.erase(found);
  // Asked last, after the handle and its lock are gone, so a close that reports an error has still
  // released both and must not be repeated. Calls therefore counts only closes of valid handles.
  if (auto error = Injected(FakeOperation::kClose)) return *error;
  return 0;
}

int FakeFiles::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kListDirectory)) return *error;
  std::string normalized = Normalize(path);
  if (int error = CheckParents(normalized)) return error;
  auto found = nodes_.find(normalized);
  if (found == nodes_.end()) return -ENOENT;
  if (found->second.kind != EntryKind::kDirectory) return -ENOTDIR;
  // Cleared only after the checks, so a failed listing leaves the caller's names as they were.
  names.clear();
  // The root already ends in a slash; adding another would give "//", which matches no entry.
  std::string prefix = normalized == "/" ? "/" : normalized + "/";
  for (const auto& [entry, node] : nodes_) {
    // Keeps direct entries only: for "/work/", "/work/A.BAS" passes, while "/work/sub/B.BAS" has a
    // further slash and is dropped. The map's order makes the names come out in byte order.
    if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 &&
        entry.find('/', prefix.size()) == std::string::npos) {
      names.push_back(entry.substr(prefix.size()));
    }
  }
  if (listInReverse_) std::reverse(names.begin(), names.end());
  return 0;
}

EntryStatus FakeFiles::Status(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  EntryStatus status;
  std::string normalized = Normalize(path);
  if (int error = CheckParents(normalized)) {
    status.error = -error;
    return status;
  }
  auto found = nodes_.find(normalized);
  if (found == nodes_.end() || found->second.dangling) {
    status.error = ENOENT;
    return status;
  }
  const Node& node = found->second;
  status.kind = node.kind;
  // All nodes share one device number, so the inode alone tells two of them apart.
  status.device = 1;
  status.inode = node.inode;
  status.special = node.special;
  status.owner = node.owner;
  // Permissions set through SetOwnership win over the defaults and affect only this report;
  // opening for writing looks at ownerWritable.
  status.permissions = node.permissions                     ? *node.permissions
                       : node.kind == EntryKind::kDirectory ? 0755u
                       : node.ownerWritable                 ? 0644u
                                                            : 0444u;
  if (found->second.kind == EntryKind::kFile) status.size = found->second.content.size();
  return status;
}

EntryStatus FakeFiles::HandleStatus(int handle) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = handles_.find(handle);
  if (found == handles_.end()) {
    EntryStatus status;
    status.error = EBADF;
    return status;
  }
  if (found->second.keyboard) {
    // A character device of its own, never the same as a file.
    EntryStatus status;
    status.kind = EntryKind::kOther;
    status.device = 2;
    status.inode = 1;
    return status;
  }
  // Looks the node up again by path, so the size is the current one, including what has been
  // written through any handle.
  return Status(found->second.path);
}

int FakeFiles::CurrentDirectory(std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kCurrentDirectory)) return *error;
  path = cwd_;
  return 0;
}

// A lock of another program blocks every handle. A lock taken by a handle blocks all the others,
// even in the same program: if 5 holds it, 5 passes and 6 is refused.
bool FakeFiles::LockedAgainst(const Node& node, int handle) {
  return node.locked || (node.lockHolder != 0 && node.lockHolder != handle);
}

// The unnamed argument is ignored, so a lock counts the same for reading and writing. An unknown
// or keyboard handle is reported as not locked.
bool FakeFiles::LockedByOther(int handle, bool) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = handles_.find(handle);
  return found != handles_.end() && !found->second.keyboard &&
         LockedAgainst(nodes_.at(found->second.path), handle);
}

// Names only the other program set by LockFile; a lock held by one of these handles gives 0, the
// same as no lock or an unnamed holder.
int FakeFiles::LockHolder(int handle, bool) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.keyboard) return 0;
  const Node& node = nodes_.at(found->second.path);
  return node.locked ? node.lockPid : 0;
}

// Never waits: a conflict gives -EWOULDBLOCK at once. Locking again through the holding handle
// succeeds, and Close releases the lock.
int FakeFiles::LockForWriting(int handle) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (auto error = Injected(FakeOperation::kLockForWriting)) return *error;
  auto found = handles_.find(handle);
  if (found == handles_.end() || found->second.keyboard) return -EBADF;
  Node& node = nodes_.at(found->second.path);
  if (LockedAgainst(node, handle)) return -EWOULDBLOCK;
  node.lockHolder = handle;
  return 0;
}

}  // namespace vornalix
