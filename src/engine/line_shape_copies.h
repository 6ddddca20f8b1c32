#pragma once
// A temporary copy of an annotation (its head with the PDATA and TEXT nodes
// after it), chained on its own and destroyed with the copy. The shapes and
// stacked columns draw each of their pieces through one.
#include <cstdint>

#include "model/node.h"

struct AnnoCopy {
    explicit AnnoCopy(Node anno);
    AnnoCopy(AnnoCopy &&other) noexcept : head(other.head) { other.head = NIL; }
    AnnoCopy(const AnnoCopy &) = delete;
    AnnoCopy &operator=(const AnnoCopy &) = delete;
    ~AnnoCopy();
    // A plain, unjustified text in the given model font, keeping its
    // hyphens and underscores and its size on cue notes.
    static AnnoCopy text(const char *text, int16_t font, int charset, int size, int style);
    // Replaces the copy's text.
    void set_text(const char *text);

    Node head = NIL; // NIL when the pool ran out
private:
    AnnoCopy() = default;
};
