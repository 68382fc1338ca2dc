// Marks the body of a service that a later subsystem owns and has not built yet.
//
// Such a service is declared once, in its owner's public header, under the name callers use; its
// body is the least that keeps callers working (no effect, a neutral answer) and starts with
// VELMORA_PLACEHOLDER("what builds it"). The mark costs nothing at run time: a test collects every
// mark from the sources and holds the list in docs/architecture.md to it, so the list shrinks as
// the owners land and a forgotten stub cannot hide.
#pragma once

#define VELMORA_PLACEHOLDER(owner) static_assert(sizeof(owner) > 1, "name what builds this body")
