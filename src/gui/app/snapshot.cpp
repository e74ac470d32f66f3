#include "app/snapshot.h"

namespace lomira::gui {

namespace {

// The one id of mergeable snapshot commands; whether two merge is decided by their keys.
constexpr int kMergeableSnapshot = 0x4c32;

}  // namespace

SnapshotCommand::SnapshotCommand(const QString& text, TK7Model* model, DrawingSnapshot before,
                                 DrawingSnapshot after, std::function<void()> changed,
                                 QString mergeKey)
    : QUndoCommand(text),
      model_(model),
      before_(std::move(before)),
      after_(std::move(after)),
      changed_(std::move(changed)),
      mergeKey_(std::move(mergeKey)) {}

void SnapshotCommand::undo() {
  before_.Restore(*model_);
  applied_ = false;
  if (changed_) changed_();
}

void SnapshotCommand::redo() {
  if (applied_) return;  // the change is already in the drawing when the command is pushed
  after_.Restore(*model_);
  applied_ = true;
  if (changed_) changed_();
}

int SnapshotCommand::id() const { return mergeKey_.isEmpty() ? -1 : kMergeableSnapshot; }

bool SnapshotCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const SnapshotCommand*>(other);
  if (!next || next->mergeKey_ != mergeKey_ || next->model_ != model_ || !applied_) return false;
  after_ = next->after_;
  setObsolete(after_.SameContent(before_));
  return true;
}

}  // namespace lomira::gui
