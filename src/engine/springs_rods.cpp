// Springs and rods: the lists, their order, and satisfying the rods by
// raising spring preloads, largest force first.
#include "engine/springs_rods.h"

#include "engine/engine_services.h"

#include <vector>

#include "engine/page_units.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"

// Kept in rising preload order, which find_perfect_force relies on. Change a preload through
// reinsert_spring, not in place.
Node spring_list;
// Kept in falling force order, so the head is the rod apply_rods serves next.
Node rod_list;

Node relocation_rod_list() { return rod_list; }
Node relocation_spring_list() { return spring_list; }
int16_t spring_count = 0;

// Springs by number, so that a rod's range and the placing loop find a
// spring without walking the list.
static std::vector<Node> spring_by_number;

static double preload(Node s) { return double(xminforce(s)); }
static double spring_k(Node s) { return double(xspringk(s)); }
static double rod_force(Node r) { return double(xrodforce(r)); }

static void unlink(Node &head, Node n)
{
    Node b = back(n), a = next(n);
    if (b)
        set_next(b, a);
    else
        head = a;
    if (a)
        set_back(a, b);
    set_next(n, NIL);
    set_back(n, NIL);
}

// A NIL place means the head. That branch does not write n's back link, so n must arrive with it
// NIL, as unlink leaves it.
static void link_after(Node &head, Node n, Node place)
{
    if (!place) {
        set_next(n, head);
        if (head)
            set_back(head, n);
        head = n;
        return;
    }
    Node a = next(place);
    set_next(n, a);
    set_back(n, place);
    set_next(place, n);
    if (a)
        set_back(a, n);
}

// Inserting 2 into 1, 2, 3 puts it before the old 2; inserting 2 into 2, 3 puts it after the head.
static void insert_spring(Node s)
{
    double p = preload(s);
    if (!spring_list || preload(spring_list) > p) {
        link_after(spring_list, s, NIL);
        return;
    }
    // After the head even when its preload equals p, then past every
    // spring still below p.
    Node place = spring_list;
    while (next(place) && preload(next(place)) < p)
        place = next(place);
    link_after(spring_list, s, place);
}

void new_spring(int16_t number, double k, double p)
{
    Node s = newOrlan(SPRING, 0);
    set_xspringnum(s, number);
    set_xspringk(s, float(k));
    set_xminforce(s, float(p));
    insert_spring(s);
    if (number >= 0) {
        if (size_t(number) >= spring_by_number.size())
            spring_by_number.resize(size_t(number) + 1);
        // The table holds the node itself. reinsert_spring moves that node rather than making a
        // new one, so the entry stays valid.
        spring_by_number[size_t(number)] = s;
    }
}

void reinsert_spring(Node spring, double p)
{
    unlink(spring_list, spring);
    set_xminforce(spring, float(p));
    insert_spring(spring);
}

Node find_spring(int16_t n)
{
    if (n < 0 || size_t(n) >= spring_by_number.size())
        return NIL;
    return spring_by_number[size_t(n)];
}

static bool in_range(Node s, int16_t l, int16_t r)
{
    int16_t n = xspringnum(s);
    return n >= l && n <= r;
}

// Sums what the range's springs give at their present preloads: preload 100 with k 2 adds 50. A
// spring with k 0 adds nothing, which also avoids the division by zero.
int16_t springs_stretch(int16_t l, int16_t r)
{
    int16_t total = 0;
    for (Node s = spring_list; s; s = next(s))
        if (in_range(s, l, r) && spring_k(s) != 0)
            total = sat16(total + preload(s) / spring_k(s));
    return total;
}

// Finds the force that stretches the range by need beyond springs_stretch. It climbs from the
// lowest preload, and each spring joins in once the force reaches its own. With preloads 10 and
// 30, both k 2, and need 25, the first spring alone gives 10 up to force 30; the pair then acts
// with k 1, so the remaining 15 bring the force to 45.
double find_perfect_force(int16_t need, int16_t l, int16_t r)
{
    Node s = spring_list;
    while (s && !in_range(s, l, r))
        s = next(s);
    if (!s) {
        report_error(4, "No spring in range for find_perfect_force()!");
        return 0;
    }
    double k = spring_k(s);
    int32_t acc = 0;
    for (;;) {
        Node n = next(s);
        while (n && !in_range(n, l, r))
            n = next(n);
        if (!n || k == 0)
            break;
        int32_t step = sat16((preload(n) - preload(s)) / k);
        // The target is reached before the next spring starts to move, so the answer lies between
        // the two preloads.
        if (acc + step >= need)
            break;
        acc += step;
        double nk = spring_k(n);
        // The springs from s on act in series; a stiff spring (k 0) in the
        // range keeps the others from stretching further.
        k = nk + k != 0 ? nk * k / (nk + k) : 0;
        s = n;
    }
    return preload(s) + (need - acc) * k;
}

static void insert_rod(Node rod)
{
    double f = rod_force(rod);
    if (!rod_list || rod_force(rod_list) < f) {
        link_after(rod_list, rod, NIL);
        return;
    }
    Node place = rod_list;
    // Passing equal forces keeps rods of the same force in order of insertion.
    while (next(place) && rod_force(next(place)) >= f)
        place = next(place);
    link_after(rod_list, rod, place);
}

// Keeps at most one rod per spring pair, and none that the present preloads already satisfy.
void new_rod(int16_t l, int16_t r, int16_t len)
{
    if (l == r) {
        Node s = find_spring(l);
        if (!s) {
            report_error(4, "Bad spring number in new_rod: left==right==%hd, springs==%hd", l,
                         spring_count);
            return;
        }
        // A single spring needs no rod: length 30 with k 2 raises its preload to 60 at once,
        // unless it is already higher.
        double f = len * spring_k(s);
        if (f > preload(s))
            reinsert_spring(s, f);
        return;
    }
    for (Node rod = rod_list; rod; rod = next(rod)) {
        if (xrodleft(rod) != l || xrodright(rod) != r)
            continue;
        // The longer rod per spring pair wins.
        if (xrodlength(rod) < len) {
            set_xrodlength(rod, len);
            reevaluate_rod(rod);
        }
        // The walk must stop here, because reevaluate_rod may have destroyed this node.
        return;
    }
    int16_t have = springs_stretch(l, r);
    if (have >= len)
        return;
    double f = find_perfect_force(sat16(int64_t(len) - have), l, r);
    Node rod = newOrlan(ROD, 0);
    set_xrodlength(rod, len);
    set_xrodforce(rod, float(f));
    set_xrodleft(rod, l);
    set_xrodright(rod, r);
    insert_rod(rod);
}

// The rod has to leave the list first, or new_rod would find it with the same length and return
// without a new force. The caller's rod is gone afterwards.
void reevaluate_rod(Node rod)
{
    int16_t l = xrodleft(rod), r = xrodright(rod), len = xrodlength(rod);
    unlink(rod_list, rod);
    destroyOrlan(rod);
    new_rod(l, r, len);
}

void reevaluate_rods_in_range(int16_t l, int16_t r)
{
    // Re-evaluating moves a rod within the list; gather the overlapping
    // rods first so that none is visited twice or skipped.
    std::vector<Node> overlapping;
    Node last = rod_list;
    while (last && next(last))
        last = next(last);
    for (Node rod = last; rod; rod = back(rod))
        if (xrodleft(rod) <= r && xrodright(rod) >= l)
            overlapping.push_back(rod);
    // Each call destroys only its own rod, since no two share a spring pair, so the gathered nodes
    // stay valid until their turn.
    for (Node rod : overlapping)
        reevaluate_rod(rod);
}

// Each round removes one rod, and re-evaluation puts back at most one for each it takes out, so
// the loop ends.
void apply_rods()
{
    while (rod_list) {
        Node rod = rod_list;
        double f = rod_force(rod);
        int16_t l = xrodleft(rod), r = xrodright(rod);
        // Walking from the tail, a raised spring lands among those already passed and is not met
        // again.
        Node s = spring_list;
        while (s && next(s))
            s = next(s);
        while (s) {
            Node before = back(s); // taken first: raising s moves it
            if (in_range(s, l, r) && preload(s) < f)
                reinsert_spring(s, f);
            s = before;
        }
        unlink(rod_list, rod);
        destroyOrlan(rod);
        // Raised springs may now satisfy rods that share them, or change the force these need. The
        // served rod is destroyed beforehand so that it is not evaluated again.
        reevaluate_rods_in_range(l, r);
    }
}

static void free_list(Node &head)
{
    while (head) {
        Node n = next(head);
        destroyOrlan(head);
        head = n;
    }
}

void free_springs_and_rods()
{
    free_list(spring_list);
    free_list(rod_list);
    // The table would otherwise still point at the destroyed springs.
    spring_by_number.clear();
    spring_count = 0;
}
