#pragma once
// The layout the recorder writes: a fragmented MP4 whose fragments go to disk as they close, so
// that what was captured up to a crash stays readable, ended by a fragment index ("mfra") once the
// file is complete.

#include "core/Result.h"

#include <QString>

struct AVDictionary;

namespace quillon::mp4layout {

// The longest stretch of a recording that a kill can take with it.
inline constexpr int kFragmentMicroseconds = 500'000;

// The muxer options of the layout; the caller frees them.
AVDictionary* muxerOptions();

// Whether the file ends as a complete recording of this layout does: its top-level boxes fill
// it exactly and the last is the fragment index. A file of the older, unfragmented layout is
// complete when its boxes fill it and one of them is the index ("moov"). False when the file
// cannot be read.
bool isComplete(const QString& path);

// Cuts a file that was cut off mid-fragment (its disk filled) back to its last whole fragment, so
// that every reader reaches its end; its header stays where no fragment is whole. Unwritable when
// the file cannot be shortened.
Status dropCutFragment(const QString& path);

} // namespace quillon::mp4layout
