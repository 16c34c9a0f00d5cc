# The layers of the source tree, lowest first, as DESIGN draws them: each element lists the
# folders of one layer. A file may include headers of its own layer and of the layers below it,
# never of a layer above. The build links each folder's library to the layers below it, and the
# test "Layers.IncludesPointDown" (cmake/CheckLayers.cmake) reads this list to check the includes
# and the link lines of every folder's CMake files.
set(QUILLON_LAYERS
    "core"
    "platform"
    "services"
    # The subsystems; history/ belongs with them.
    "input recording speech text session accessibility paste vocabulary learning pointing account contribution support history"
    "ui pill"
    "app diagnostics")
