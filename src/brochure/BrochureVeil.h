#pragma once
// The drink-menu editor's veil, asked for by any of its section screens around a server request
// or a file write: "VisibilityVeilView" with the user info {"show": Boolean}.

void postVisibilityVeil(bool show);
