// The lockstep pass of the run-length copies (RleBlit.cpp), written once and included once per
// instruction level, inside that level's target options, so the level's step inlines into it.
// Hence no include guard.

// NOLINTBEGIN(llvm-header-guard)
// Four rows in lockstep (see RleBlit.cpp). The pass (Step::Pass) keeps the rows in registers and
// calls nothing; a row that leaves it is stepped once by the checked step and taken back. A pass
// may take a lane's next row from the queue itself when the lane's row ends.
template <bool kOpaque, class Step>
[[gnu::always_inline]] inline void DrawLockstep(LockstepWalk& w)
{
    const uintptr_t recordLast = w.recordLast;
    uintptr_t P[4], D[4];
    // Rows are started a batch at a time, ahead of the lanes that take them.
    constexpr int32_t kQueued = 16;
    uintptr_t queued[3 * kQueued];
    LaneRows rows{{}, {queued, queued}};
    uintptr_t(&E)[4] = rows.E;
    RowQueue& queue = rows.queue;
    const auto take = [&](int32_t lane) {
        if (queue.next == queue.end) {
            uintptr_t* e = queued;
            while (e < queued + 3 * kQueued && StartRow<kOpaque>(w, e[0], e[1], e[2]))
                e += 3;
            queue = {queued, e};
            if (e == queued)
                return false;
        }
        P[lane] = queue.next[0], D[lane] = queue.next[1], E[lane] = queue.next[2];
        queue.next += 3;
        return true;
    };
    int32_t live = 0;
    while (live < 4 && take(live))
        ++live;
    if (live == 4) {
        for (;;) {
            const int32_t out = Step::Pass(recordLast, rows, P, D);
            LaneCursor next = CheckedStep<kOpaque>(w, P[out], D[out], E[out]);
            P[out] = next.p;
            D[out] = next.d;
            if (next.p == 0 && !take(out)) {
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
