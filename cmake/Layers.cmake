# The layers of the source tree, lowest first, as DESIGN draws them: each element lists the
# folders of one layer. A file may include headers of its own layer and of the layers below it,
# never of a layer above. The build links each folder's library to the layers below it, and the
# test "Layers.IncludesPointDown" (cmake/CheckLayers.cmake) reads this list to check the includes
# and the link lines of every folder's CMake files.
set(QUILLON_LAYERS
    "core"
    "platform"
    "platform/whisper"
    "services"
    # The subsystems, each a rank of its own, so no two of them can use each other.
    "input"
    "recording"
    "vocabulary"
    "vocabulary/import"
    "account"
    "accessibility"
    "paste"
    "speech"
    "text"
    "learning"
    "learning/learner"
    "pointing"
    "session"
    "history"
    "contribution"
    "support"
    "ui onboarding"
    "pill"
    "diagnostics"
    "app")
