// Keeps a library buildable while its folder has no source yet.
