# The ranks of the src/ folders, lowest first. A folder may include and link only the folders
# below it (and itself); the order is total, so a folder beside another in the list is above or
# below it like any other. Read by the build (one library per folder, each with an include view of
# the folders below it) and by scripts/layers (the layering test, the allowlist and the diagram).
# Subfolders belong to the folder above them (platform/headless, media/mpeg, ...), but for the two
# folders of gumps/, which are layers of their own.
set(VELMORA_LAYERS
    platform
    core
    net
    graphics
    media
    world
    ui
    html
    services
    gumps/interaction
    gumps/character
    house
    login
    app)
