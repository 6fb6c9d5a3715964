/*
 * Carries out edits to playlist entries, their notes and the list itself as steps of an undo
 * history. A command first checks that there is something to change, captures the state it will
 * need for the way back, and pushes a Step holding one function to redo and one to undo. Pushing
 * runs the redo at once, and every run passes through apply, which puts the signals around the
 * change. Text typed into a note just added is the exception: it goes through apply without a step
 * of its own. A playlist has to be set before any command that reaches for it.
 */
#include "app/recordeditor.h"

#include "model/preferences.h"
#include "model/textnoteset.h"

#include <QFileInfo>
#include <QSet>
#include <QUndoCommand>

#include <algorithm>
#include <memory>
#include <tuple>

namespace listra {

namespace {

// Raw pointers make membership a quick test of identity, not of content. The set keeps no entry
// alive, so whoever stores it has to hold the entries elsewhere.
QSet<const PlaylistEntry *> identities(const QList<PlaylistEntryPtr> &entries)
{
    QSet<const PlaylistEntry *> set;
    set.reserve(entries.size());
    for (const PlaylistEntryPtr &entry : entries)
        set.insert(entry.get());
    return set;
}

// Looks at the disk at this moment. Callers ask before their step first runs, so the answer
// describes the time before the step and can tell undo whether a file was there to go back to.
bool notesFileExists(PlaylistEntry &entry)
{
    return QFileInfo::exists(entry.noteSet().textURL().toLocalFile());
}

} // namespace

// One step of the history. The first redo is the doing itself.
class RecordEditor::Step final : public QUndoCommand {
public:
    // A quiet step leaves the playlist's changed mark alone when it first runs. Its undo and its
    // later redos set the mark like those of any other step.
    Step(RecordEditor &editor, const QString &name, Change change, Action action, bool quiet)
        : QUndoCommand(name), _editor(editor), _change(std::move(change)), _action(std::move(action)), _quiet(quiet)
    {
    }

    void redo() override
    {
        // The flag is read and cleared in one go, so an action sees true exactly once. Some
        // actions compute their result on that run and replay it on later ones.
        const bool first = std::exchange(_first, false);
        _editor.apply([this, first] { _action.redo(first); }, _change, !(first && _quiet));
    }
    void undo() override
    {
        // Undo reports the mirror image: what the step removed is listed as restored, and the
        // other way round. The stored change stays as it was for the next redo.
        Change undone = _change;
        std::swap(undone.removed, undone.restored);
        _editor.apply(_action.undo, undone, true);
        // Given up as if never done: the history keeps no step for it.
        if (discardOnUndo)
            setObsolete(true);
    }

    // The note the step made (Add Note), and whether its notes file was there before.
    TextNotePtr madeNote;
    bool notesFileWasThere = false;
    // Set by discardNewNote just before it undoes the step. An obsolete command is deleted by the
    // undo stack after its undo, so redo cannot bring the note back.
    bool discardOnUndo = false;

private:
    // The steps live in the editor's own history, which is cleared before the editor goes, so the
    // reference holds for as long as a step can run.
    RecordEditor &_editor;
    const Change _change;
    const Action _action;
    const bool _quiet;
    bool _first = true;
};

RecordEditor::RecordEditor(QObject *parent) : QObject(parent) {}

RecordEditor::~RecordEditor()
{
    // The steps' undo and redo reach back here; none may run while this goes.
    _history.clear();
}

// The old steps hold entries of the old list but act through _playlist, so they have to go before
// the new list arrives. Clearing deletes them without undoing anything, and no change signal is
// sent from here.
void RecordEditor::setPlaylist(PlaylistPtr playlist)
{
    _history.clear();
    _playlist = std::move(playlist);
}

// The history owns the step; the pointer returned is good only while the history keeps it. The
// first redo has already run by then, so fields that a caller sets on the step were not yet set
// while the signals of that run went out.
RecordEditor::Step *RecordEditor::push(const QString &name, Change change, Action action, bool quiet)
{
    auto *step = new Step(*this, name, std::move(change), std::move(action), quiet);
    _history.push(step);
    return step;
}

// The one way to a change, for steps and for text folded into a new note alike. Listeners hear
// aboutToChange while the old state still stands, and changed once the new state and the changed
// mark are both in place.
void RecordEditor::apply(const std::function<void()> &change, const Change &what, bool markChanged)
{
    emit aboutToChange();
    change();
    if (markChanged)
        _playlist->markChanged();
    emit changed(what);
}

// Zeros and notes ------------------------------------------------------------------------------

void RecordEditor::dropZero(const PlaylistEntryPtr &entry, double seconds)
{
    if (!entry)
        return;
    const QList<double> before = entry->zeros();
    // Filled by the first redo and read by later ones. It is shared because the function objects
    // are copied and cannot alter what they capture by value. Redo puts the whole list back
    // instead of adding again, so a zero that replaced another gives the same result each time.
    auto after = std::make_shared<QList<double>>();
    push(entry->zeroReplaces(seconds) ? tr("Replace Zero") : tr("Add Zero"), {Part::marks, {entry}, {}, {}},
         {[entry, seconds, after](bool first) {
              if (first) {
                  entry->addZero(seconds);
                  *after = entry->zeros();
              } else {
                  entry->setZeros(*after);
              }
          },
          [entry, before] { entry->setZeros(before); }},
         true);
}

void RecordEditor::removeZero(const PlaylistEntryPtr &entry, double seconds)
{
    // The match is exact, so the caller has to pass a value taken from the entry's own zeros; a
    // rounded one finds nothing and no step is made.
    if (!entry || !entry->zeros().contains(seconds))
        return;
    const QList<double> before = entry->zeros();
    push(tr("Delete Zero"), {Part::marks, {entry}, {}, {}},
         {[entry, seconds](bool) { entry->removeZero(seconds); }, [entry, before] { entry->setZeros(before); }}, true);
}

TextNotePtr RecordEditor::addNote(const PlaylistEntryPtr &entry, double seconds)
{
    if (!entry)
        return nullptr;
    // Undo and redo take out and put back this same object, so later steps that hold the note
    // still find it, and its text comes back with it.
    auto note = std::make_shared<TextNote>(seconds, QString());
    const bool fileWasThere = notesFileExists(*entry);
    auto index = std::make_shared<qsizetype>(0);
    Step *step = push(tr("Add Note"), {Part::marks, {entry}, {}, {}},
                      {[this, entry, note, index, fileWasThere](bool first) {
                           TextNoteSet &notes = entry->noteSet();
                           if (notes.notes().contains(note))
                               return;
                           // The place is worked out once from the note's time; later redos use
                           // the same index.
                           if (first)
                               *index = notes.insertionIndex(note->time);
                           notes.insertNote(*index, note);
                           // The text is typed next; the file is written once it is confirmed.
                           if (!first)
                               writeNotes(entry, fileWasThere);
                       },
                       [this, entry, note, fileWasThere] {
                           TextNoteSet &notes = entry->noteSet();
                           const qsizetype at = notes.notes().indexOf(note);
                           // The note may already be gone, which leaves only the file to be
                           // brought in line.
                           if (at >= 0)
                               notes.removeNote(at);
                           writeNotes(entry, fileWasThere);
                       }});
    // Marks the step as the note's maker, which is how stepThatMade finds it when the text
    // arrives.
    step->madeNote = note;
    step->notesFileWasThere = fileWasThere;
    return note;
}

void RecordEditor::removeNote(const PlaylistEntryPtr &entry, const TextNotePtr &note)
{
    if (!entry || !note || !entry->noteSet().notes().contains(note))
        return;
    // An empty note whose adding is still the last step is taken back through that step, so the
    // history shows neither an adding nor a deletion.
    if (note->text.isEmpty() && stepThatMade(note)) {
        discardNewNote(entry, note);
        return;
    }
    const bool fileWasThere = notesFileExists(*entry);
    // Each redo reads the position afresh before it removes the note, so undo returns it to where
    // it was last taken from.
    auto index = std::make_shared<qsizetype>(entry->noteSet().notes().indexOf(note));
    push(tr("Delete Note"), {Part::marks, {entry}, {}, {}},
         {[this, entry, note, index, fileWasThere](bool) {
              TextNoteSet &notes = entry->noteSet();
              const qsizetype at = notes.notes().indexOf(note);
              if (at < 0)
                  return;
              *index = at;
              notes.removeNote(at);
              writeNotes(entry, fileWasThere);
          },
          [this, entry, note, index, fileWasThere] {
              TextNoteSet &notes = entry->noteSet();
              if (!notes.notes().contains(note))
                  notes.insertNote(*index, note);
              writeNotes(entry, fileWasThere);
          }},
         true);
}

// Empty text deletes the note, unchanged text only saves the file, and text for a note whose
// adding is the last step done joins that step. Anything else becomes an Edit Note step of its
// own.
void RecordEditor::setNoteText(const PlaylistEntryPtr &entry, const TextNotePtr &note, const QString &text)
{
    if (!entry || !note || !entry->noteSet().notes().contains(note))
        return;
    if (text.isEmpty()) {
        if (stepThatMade(note))
            discardNewNote(entry, note);
        else
            removeNote(entry, note);
        return;
    }
    if (text == note->text) {
        // Nothing new in it; what the file may still lack is written all the same.
        if (const Status saved = entry->noteSet().save(); !saved)
            emit notesNotWritten(saved.errorMessage());
        return;
    }
    if (Step *made = stepThatMade(note)) {
        // A note just made is one step with the text typed into it.
        const bool fileWasThere = made->notesFileWasThere;
        // No step is pushed: undoing Add Note takes the note away text and all, and redoing it
        // brings both back. The file flag comes from that step because the disk may by now hold a
        // file written for this very note, when its text was confirmed once before.
        apply(
            [this, entry, note, text, fileWasThere] {
                note->text = text;
                writeNotes(entry, fileWasThere);
            },
            {Part::marks, {entry}, {}, {}}, false);
        return;
    }
    // Taken before the push, since the step overwrites the text at once.
    const QString old = note->text;
    const bool fileWasThere = notesFileExists(*entry);
    push(tr("Edit Note"), {Part::marks, {entry}, {}, {}},
         {[this, entry, note, text, fileWasThere](bool) {
              note->text = text;
              writeNotes(entry, fileWasThere);
          },
          [this, entry, note, old, fileWasThere] {
              note->text = old;
              writeNotes(entry, fileWasThere);
          }},
         true);
}

void RecordEditor::discardNewNote(const PlaylistEntryPtr &entry, const TextNotePtr &note)
{
    // Undoing is enough to remove the note and settle its file, as the step's own undo does both.
    if (Step *made = stepThatMade(note)) {
        made->discardOnUndo = true;
        _history.undo();
        return;
    }
    // This cannot go round in circles: removeNote comes back here only when stepThatMade finds a
    // step, and here it found none.
    removeNote(entry, note);
}

RecordEditor::Step *RecordEditor::stepThatMade(const TextNotePtr &note) const
{
    // The index counts the steps done, so the last of them sits one below it: with three steps and
    // one undone the index is 2 and command 1 is looked at. A later step of any kind hides the one
    // that made the note. The const is cast away because discardNewNote sets a flag on the step.
    const int index = _history.index();
    if (!note || index == 0)
        return nullptr;
    auto *step = dynamic_cast<Step *>(const_cast<QUndoCommand *>(_history.command(index - 1)));
    return step && step->madeNote == note ? step : nullptr;
}

void RecordEditor::writeNotes(const PlaylistEntryPtr &entry, bool fileWasThere)
{
    TextNoteSet &notes = entry->noteSet();
    // A file that was not there before the step is removed again once no notes are left. One that
    // was there is saved even when empty, so undo does not delete a file the user already had. A
    // failure is only reported; the notes in memory keep the change.
    const Status written = notes.notes().isEmpty() && !fileWasThere ? notes.removeFile() : notes.save();
    if (!written)
        emit notesNotWritten(written.errorMessage());
}

// The entry commands ---------------------------------------------------------------------------

RecordEditor::Action RecordEditor::clearingTimes(const QList<PlaylistEntryPtr> &entries) const
{
    // Building the action changes nothing yet; it copies the ranges as they are now. Entries
    // without any are left out, so neither direction touches them.
    QList<std::pair<PlaylistEntryPtr, TimeRangeSet>> taken;
    for (const PlaylistEntryPtr &entry : entries) {
        if (entry->currentTimeRangeSet() && !entry->currentTimeRangeSet()->ranges().empty())
            taken.append({entry, *entry->currentTimeRangeSet()});
    }
    return {[taken](bool) {
                for (const auto &[entry, ranges] : taken)
                    entry->clearCurrentTimes();
            },
            [taken] {
                // Merged, not set, so that times gathered since the clearing are kept beside the
                // old ones.
                for (const auto &[entry, ranges] : taken)
                    entry->mergeCurrentTimes(ranges);
            }};
}

RecordEditor::Action RecordEditor::clearingZeros(const QList<PlaylistEntryPtr> &entries) const
{
    // Only entries that have zeros are remembered; undo then sets each list back whole.
    QList<std::pair<PlaylistEntryPtr, QList<double>>> taken;
    for (const PlaylistEntryPtr &entry : entries) {
        if (!entry->zeros().isEmpty())
            taken.append({entry, entry->zeros()});
    }
    return {[taken](bool) {
                for (const auto &[entry, zeros] : taken)
                    entry->clearZeros();
            },
            [taken] {
                for (const auto &[entry, zeros] : taken)
                    entry->setZeros(zeros);
            }};
}

RecordEditor::Action RecordEditor::clearingLastPlay(const QList<PlaylistEntryPtr> &entries) const
{
    QList<std::pair<PlaylistEntryPtr, ReferenceDate>> taken;
    // One moment for the whole selection, so each entry's recent play is judged against the same
    // time.
    const ReferenceDate now = ReferenceDate::now();
    for (const PlaylistEntryPtr &entry : entries) {
        if (const std::optional<ReferenceDate> play = entry->recentPlay(now))
            taken.append({entry, *play});
    }
    return {[taken](bool) {
                for (const auto &[entry, date] : taken) {
                    QList<ReferenceDate> dates = entry->playedDates();
                    // The play is looked up by its date, since the list may have grown or shrunk
                    // before a redo. One occurrence goes, the last, and if there is none the entry
                    // is left alone.
                    if (const qsizetype at = dates.lastIndexOf(date); at >= 0) {
                        dates.removeAt(at);
                        entry->setPlayedDates(std::move(dates));
                    }
                }
            },
            [taken] {
                for (const auto &[entry, date] : taken) {
                    QList<ReferenceDate> dates = entry->playedDates();
                    if (dates.contains(date))
                        continue;
                    // Oldest first: a play counted since goes on after it.
                    const auto later = std::find_if(dates.cbegin(), dates.cend(), [&date](const ReferenceDate &d) {
                        return d.secondsSince2001 > date.secondsSince2001;
                    });
                    // With plays at 100 and 300, one at 200 goes in at index 1. If no play is
                    // later, the search ends at the end of the list and the date is appended.
                    dates.insert(later - dates.cbegin(), date);
                    entry->setPlayedDates(std::move(dates));
                }
            }};
}

void RecordEditor::clearTimes(const QList<PlaylistEntryPtr> &entries)
{
    // Without a single range in the selection no step is made, so the history gains no entry that
    // would undo nothing.
    if (std::none_of(entries.cbegin(), entries.cend(), [](const PlaylistEntryPtr &entry) {
            return entry->currentTimeRangeSet() && !entry->currentTimeRangeSet()->ranges().empty();
        }))
        return;
    push(tr("Clear Times"), {Part::record, entries, {}, {}}, clearingTimes(entries));
}

void RecordEditor::clearZeros(const QList<PlaylistEntryPtr> &entries)
{
    if (std::all_of(entries.cbegin(), entries.cend(), [](const PlaylistEntryPtr &entry) { return entry->zeros().isEmpty(); }))
        return;
    push(tr("Clear Zeros"), {Part::marks, entries, {}, {}}, clearingZeros(entries));
}

void RecordEditor::clearLastPlay(const QList<PlaylistEntryPtr> &entries)
{
    const ReferenceDate now = ReferenceDate::now();
    if (std::none_of(entries.cbegin(), entries.cend(), [&now](const PlaylistEntryPtr &entry) { return entry->recentPlay(now); }))
        return;
    push(tr("Clear Last Play"), {Part::record, entries, {}, {}}, clearingLastPlay(entries));
}

void RecordEditor::clearAll(const QList<PlaylistEntryPtr> &entries)
{
    const ReferenceDate now = ReferenceDate::now();
    if (std::none_of(entries.cbegin(), entries.cend(), [&now](const PlaylistEntryPtr &entry) {
            return (entry->currentTimeRangeSet() && !entry->currentTimeRangeSet()->ranges().empty())
                   || !entry->zeros().isEmpty() || entry->recentPlay(now);
        }))
        return;
    // All three are built before the push because each copies its state when built; after the
    // first redo there would be nothing left to copy.
    const Action times = clearingTimes(entries);
    const Action zeros = clearingZeros(entries);
    const Action play = clearingLastPlay(entries);
    push(tr("Clear All"), {Part::record | Part::marks, entries, {}, {}},
         {[times, zeros, play](bool first) {
              times.redo(first);
              zeros.redo(first);
              play.redo(first);
          },
          [times, zeros, play] {
              // Undone in the reverse order of the doing.
              play.undo();
              zeros.undo();
              times.undo();
          }});
}

// The list -------------------------------------------------------------------------------------

void RecordEditor::removeEntries(const QList<PlaylistEntryPtr> &entries)
{
    const QSet<const PlaylistEntry *> doomed = identities(entries);
    QList<std::pair<qsizetype, PlaylistEntryPtr>> places;
    QList<PlaylistEntryPtr> taken;
    const QList<PlaylistEntryPtr> &items = _playlist->items();
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (doomed.contains(items[index].get())) {
            // The index is the one in the full list, and the places come out in rising order,
            // which undo relies on. They also hold the entries themselves while these are out of
            // the list.
            places.append({index, items[index]});
            taken.append(items[index]);
        }
    }
    if (taken.isEmpty())
        return;
    push(taken.size() == 1 ? tr("Remove Item") : tr("Remove Items"), {Part::rows, taken, taken, {}},
         {[this, doomed](bool) {
              QList<PlaylistEntryPtr> kept = _playlist->items();
              // Filters the list as it stands, so entries that came in since the step was made
              // stay.
              kept.removeIf([&doomed](const PlaylistEntryPtr &entry) { return doomed.contains(entry.get()); });
              _playlist->setItems(std::move(kept));
          },
          [this, places] {
              QList<PlaylistEntryPtr> restored = _playlist->items();
              // Lowest index first: with B and C taken from A B C D, B goes in at 1 and then C at
              // 2, and the order is whole again. Starting with C would give A B D C. The index is
              // capped in case the list has become shorter.
              for (const auto &[index, entry] : places) {
                  if (!restored.contains(entry))
                      restored.insert(std::min(index, restored.size()), entry);
              }
              _playlist->setItems(std::move(restored));
          }});
}

void RecordEditor::reorder(const QString &name, const std::function<void(Playlist &)> &reorder)
{
    // Tried on a copy first: a sort that leaves the order as it is makes no step to undo.
    Playlist tried = *_playlist;
    // The function given should only reorder: arrange passes over entries that the real list does
    // not have and keeps those that the new order leaves out.
    reorder(tried);
    const QList<PlaylistEntryPtr> before = _playlist->items();
    const QList<PlaylistEntryPtr> after = tried.items();
    if (after == before)
        return;
    push(name, {Part::rows, {}, {}, {}}, {[this, after](bool) { arrange(after); }, [this, before] { arrange(before); }});
}

// Fits a remembered order to the list as it is now. Entries that have gone are skipped, and those
// the order does not know go in near their present index: with the order C A B and the list A B X
// C, the result is C A X B.
void RecordEditor::arrange(const QList<PlaylistEntryPtr> &order)
{
    const QList<PlaylistEntryPtr> &items = _playlist->items();
    const QSet<const PlaylistEntry *> present = identities(items);
    const QSet<const PlaylistEntry *> named = identities(order);
    QList<PlaylistEntryPtr> arranged;
    arranged.reserve(items.size());
    for (const PlaylistEntryPtr &entry : order) {
        if (present.contains(entry.get()))
            arranged.append(entry);
    }
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (!named.contains(items[index].get()))
            arranged.insert(std::min(index, arranged.size()), items[index]);
    }
    _playlist->setItems(std::move(arranged));
}

void RecordEditor::setCheckmarks(const QList<PlaylistEntryPtr> &entries, bool checkmarked)
{
    if (entries.isEmpty())
        return;
    // Both flags are kept for each entry, as undo sets both. Entries that already have the wanted
    // checkmark are not filtered out, so a step is made for them too.
    QList<std::tuple<PlaylistEntryPtr, bool, bool>> before;
    for (const PlaylistEntryPtr &entry : entries)
        before.append({entry, entry->isCheckmarked(), entry->playedSinceHistory()});
    push(checkmarked ? tr("Checkmark") : tr("Remove Checkmark"), {Part::record, entries, {}, {}},
         {[entries, checkmarked](bool) {
              for (const PlaylistEntryPtr &entry : entries)
                  entry->setCheckmarked(checkmarked);
          },
          [before] {
              for (const auto &[entry, wasCheckmarked, playedSinceHistory] : before) {
                  entry->setCheckmarked(wasCheckmarked);
                  // Set after the checkmark, so the remembered value has the last word.
                  entry->setPlayedSinceHistory(playedSinceHistory);
              }
          }});
}

void RecordEditor::moveFiles(const QList<std::pair<PlaylistEntryPtr, QUrl>> &moves)
{
    // The bookmark goes back with the old place: the file opened at the new one left its own.
    QList<std::tuple<PlaylistEntryPtr, QUrl, QUrl, std::optional<QByteArray>>> moved;
    QList<PlaylistEntryPtr> entries;
    for (const auto &[entry, url] : moves) {
        // Null entries and moves to the place the entry already has are dropped; if nothing
        // remains, no step is made.
        if (entry && entry->url() != url) {
            moved.append({entry, entry->url(), url, entry->storedBookmark()});
            entries.append(entry);
        }
    }
    if (moved.isEmpty())
        return;
    push(tr("File Moved"), {Part::location | Part::rows, entries, {}, {}},
         {[moved](bool) {
              for (const auto &[entry, from, to, bookmark] : moved) {
                  // An entry already at its target is not set again, which leaves the rest of its
                  // state alone.
                  if (entry->url() != to)
                      entry->setUrl(to);
              }
          },
          [moved] {
              for (const auto &[entry, from, to, bookmark] : moved) {
                  if (entry->url() != from)
                      entry->setUrl(from);
                  // This has to follow setUrl, and it runs even when the url was already right, so
                  // the old bookmark stands in the end.
                  entry->setStoredBookmark(bookmark);
              }
          }});
}

// Documents and settings -----------------------------------------------------------------------

void RecordEditor::changeDocuments(const PlaylistEntryPtr &entry, const QString &name,
                                   const std::function<void(PlaylistEntry &)> &change)
{
    // The entry must not be null here; both callers check it. The change runs once, on the first
    // redo, and its outcome is stored, so later redos set that list and do not attach or detach
    // again.
    const QList<SideDocument> before = entry->sideDocuments();
    auto after = std::make_shared<QList<SideDocument>>();
    push(name, {Part::documents, {entry}, {}, {}},
         {[entry, change, after](bool first) {
              if (first) {
                  change(*entry);
                  *after = entry->sideDocuments();
              } else {
                  entry->setSideDocuments(*after);
              }
          },
          [entry, before] { entry->setSideDocuments(before); }});
}

void RecordEditor::attachDocuments(const PlaylistEntryPtr &entry, const QList<QUrl> &urls)
{
    if (!entry || urls.isEmpty())
        return;
    changeDocuments(entry, urls.size() == 1 ? tr("Attach Document") : tr("Attach Documents"),
                    [urls](PlaylistEntry &changed) {
                        for (const QUrl &url : urls)
                            changed.attachDocument(url);
                    });
}

void RecordEditor::detachDocument(const PlaylistEntryPtr &entry, const QUrl &url)
{
    // The probe has the url and nothing else filled in, so the search depends on how SideDocument
    // compares. If nothing matches, no step is made.
    if (!entry || !entry->sideDocuments().contains(SideDocument{url, {}}))
        return;
    changeDocuments(entry, tr("Detach Document"), [url](PlaylistEntry &changed) { changed.detachDocuments(url); });
}

void RecordEditor::setAgeUnits(std::optional<AgeUnits> units)
{
    // changeSettings takes both settings, so the one not being changed is passed as it stands. An
    // empty optional means the session has no value of its own.
    changeSettings(tr("Change Age Unit"), units, _playlist->ownDirectoryPrefix());
}

void RecordEditor::setDirectoryPrefix(std::optional<QString> prefix)
{
    changeSettings(tr("Change Folder Prefix"), _playlist->ownAgeUnits(), std::move(prefix));
}

void RecordEditor::changeSettings(const QString &name, std::optional<AgeUnits> units, std::optional<QString> prefix)
{
    const std::optional<AgeUnits> unitsBefore = _playlist->ownAgeUnits();
    const std::optional<QString> prefixBefore = _playlist->ownDirectoryPrefix();
    // Asking for what is already set makes no step.
    if (units == unitsBefore && prefix == prefixBefore)
        return;
    // Shared by redo and undo, so the playlist and the shared Preferences move together in both
    // directions and folder texts do not fall out of step with the session.
    const auto set = [this](std::optional<AgeUnits> ageUnits, const std::optional<QString> &directoryPrefix) {
        _playlist->setOwnAgeUnits(ageUnits);
        _playlist->setOwnDirectoryPrefix(directoryPrefix);
        // Every folder text follows the session's prefix.
        Preferences::shared().setSessionDirectoryPrefix(directoryPrefix);
    };
    push(name, {Part::settings, {}, {}, {}},
         {[set, units, prefix](bool) { set(units, prefix); }, [set, unitsBefore, prefixBefore] { set(unitsBefore, prefixBefore); }});
}

} // namespace listra
