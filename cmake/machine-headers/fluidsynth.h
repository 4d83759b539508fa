// Seen only by the game library (src/app, story, gfx, battle, ai): the game
// reaches the machine through src/platform/*.h alone.
#error "This header belongs to src/platform/: the game uses platform/Platform.h instead"
