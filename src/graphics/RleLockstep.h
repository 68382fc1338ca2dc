// The lockstep pass of the run-length copies (RleBlit.cpp), written once and included once per
// instruction level, inside that level's target options, so the level's step inlines into it.
// Hence no include guard.

// NOLINTBEGIN(llvm-header-guard)
// Four rows in lockstep (see RleBlit.cpp). The pass (Step::Pass) keeps the rows in registers and
// calls nothing; a row that leaves it is stepped once by the checked step and taken back.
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
            const int32_t out = Step::Pass(recordLast, E, P, D);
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
