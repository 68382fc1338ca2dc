// The lockstep pass of the run-length copies (RleBlit.cpp), written once and included once per
// instruction level, inside that level's target options, so the level's step inlines into it.
// Hence no include guard.

// NOLINTBEGIN(llvm-header-guard)
// Four rows in lockstep (see RleBlit.cpp). The pass keeps the rows in registers and calls nothing;
// a row that leaves it is stored, stepped once by the checked step and taken back.
template <bool kOpaque, class Step>
[[gnu::always_inline]] inline void DrawLockstep(LockstepWalk& w)
{
    const uintptr_t recordLast = w.recordLast;
    uintptr_t P[4], D[4], E[4];
    int32_t live = 0;
    while (live < 4 && StartRow<kOpaque>(w, P[live], D[live], E[live]))
        ++live;
    if (live == 4) {
        for (;;) {
            uintptr_t p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3];
            uintptr_t d0 = D[0], d1 = D[1], d2 = D[2], d3 = D[3];
            int32_t out = 0;
            for (;;) {
                if (!Step::Run(recordLast, E[0], p0, d0)) {
                    out = 0;
                    break;
                }
                if (!Step::Run(recordLast, E[1], p1, d1)) {
                    out = 1;
                    break;
                }
                if (!Step::Run(recordLast, E[2], p2, d2)) {
                    out = 2;
                    break;
                }
                if (!Step::Run(recordLast, E[3], p3, d3)) {
                    out = 3;
                    break;
                }
            }
            P[0] = p0, P[1] = p1, P[2] = p2, P[3] = p3;
            D[0] = d0, D[1] = d1, D[2] = d2, D[3] = d3;
            LaneCursor next = CheckedStep<kOpaque>(w, P[out], D[out], E[out]);
            P[out] = next.p;
            D[out] = next.d;
            if (next.p == 0 && !StartRow<kOpaque>(w, P[out], D[out], E[out])) {
                // No row is left to start: the last lane takes the ended one's place.
                P[out] = P[3], D[out] = D[3], E[out] = E[3];
                live = 3;
                break;
            }
        }
    }
    for (int32_t i = 0; i < live; ++i) {
        uintptr_t p = P[i], d = D[i];
        const uintptr_t dEnd = E[i];
        for (;;) {
            while (Step::Run(recordLast, dEnd, p, d)) {
            }
            LaneCursor next = CheckedStep<kOpaque>(w, p, d, dEnd);
            if (next.p == 0)
                break;
            p = next.p;
            d = next.d;
        }
    }
}
// NOLINTEND(llvm-header-guard)
