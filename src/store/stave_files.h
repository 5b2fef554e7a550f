#pragma once
// Whole-score stave snapshots: every stave block of a version, in tree order,
// each written whole (as many bytes as its size word says). The undo journal
// keeps them to take a whole score back and forth.
//
// Where the snapshots are kept is up to the installed IStaveFileStore; with
// none installed they are kept in memory under names of their own.

#include "platform/service_slot.h"
#include "store/score_tree.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Bytes of whole stave blocks, one after another in tree order.
using StaveBytes = std::span<const std::uint8_t>;
// Reads a snapshot handed over in parts, valid only during the call; each
// part holds whole stave blocks and together they are the snapshot's bytes.
using StaveBytesReader = std::function<bool(std::span<const StaveBytes> parts)>;

class IStaveFileStore
{
public:
    virtual ~IStaveFileStore() = default;
    // Keeps the bytes and returns their name (at most 259 characters); an
    // empty name on failure.
    virtual std::string Save(std::vector<std::uint8_t> bytes) = 0;
    virtual bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) = 0;
    virtual void Remove(const std::string& name) = 0;
    // Keeps the stave blocks, one after another, as Save keeps bytes; a store
    // that can keep a block once for several snapshots does so. Saves their
    // concatenation unless overridden.
    virtual std::string SaveBlocks(std::span<const StaveBytes> blocks);
    // As SaveBlocks, told that each block flagged in `unchanged` holds the
    // bytes of the block at its place in the snapshot named `basis`, one
    // this store saved or read: a store that keeps blocks once takes those
    // from it without reading them. Calls SaveBlocks unless overridden.
    virtual std::string SaveBlocksOver(std::span<const StaveBytes> blocks, const std::string& basis,
                                       const std::vector<bool>& unchanged);
    // Calls `read` with the snapshot's bytes in parts and returns its answer;
    // false without calling it when the snapshot cannot be loaded. Loads the
    // snapshot whole and hands it over as one part unless overridden.
    virtual bool ReadBlocks(const std::string& name, const StaveBytesReader& read);
};

// Installs a store (not owned; nullptr restores the in-memory one,
// CMemoryStaveFiles) and returns the one installed before (nullptr for the
// in-memory one).
IStaveFileStore* SetStaveFileStore(IStaveFileStore* store);
platform::CServiceSlot<IStaveFileStore*>& StaveFileStoreSlot();

// Writes every stave of the version into a new snapshot and its name into
// `name` (260 characters). Returns 1, or 0 (with `name` empty) on failure.
// The last few snapshots saved or read are remembered with the write stamps
// (platform::BlockWriteStamp) their staves had then: a stave whose block
// still has the latest one's stamp is handed to the store as unchanged since
// that snapshot.
int SaveStavesOfContext(ScoreContext* context, char* name);

// Reads a snapshot back into the staves of a version of the same shape,
// growing or shrinking blocks to their saved size; a stave whose block
// already holds its saved bytes is left untouched, and one written gets back
// the write stamp it had when a remembered snapshot took it. The whole
// snapshot is checked against the tree before any stave changes, so a
// snapshot that does not fit changes nothing. Returns 1, or 0 on failure.
int LoadStavesOfContext(ScoreContext* context, const char* name);

// Removes a snapshot (an empty name is ignored) and clears the name.
void DeleteStaveFile(char* name);
