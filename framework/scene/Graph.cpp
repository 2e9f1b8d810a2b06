/*
 * Holds a graph's nodes twice, in a list that keeps insertion order and in a map keyed by name,
 * and searches it for the cheapest route. Links store only the name of their target, which is
 * looked up at each use, so a link to an absent node is passed over. The route search adds link
 * weights as they stand; Finalize turns them into lengths and belongs after the last AddNode and
 * before the first FindRoute, once, since a second call multiplies by the distance again.
 */
#include "framework/scene/Graph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Brio {

bool TGraph::AddNode(const GraphNodePtr& node)
{
    if (!node || node->mName.empty() || mNodesByName.count(node->mName) != 0)
        return false;
    mNodes.push_back(node);
    mNodesByName.emplace(node->mName, node);
    return true;
}

void TGraph::RemoveNode(const std::string& name)
{
    const auto found = mNodesByName.find(name);
    if (found == mNodesByName.end())
        return;
    // The list entry goes first because found->second is gone once the map entry is erased. Links
    // in other nodes that name this one stay and no longer resolve.
    mNodes.erase(std::find(mNodes.begin(), mNodes.end(), found->second));
    mNodesByName.erase(found);
}

GraphNodePtr TGraph::FindNode(const std::string& name) const
{
    const auto found = mNodesByName.find(name);
    return found == mNodesByName.end() ? GraphNodePtr() : found->second;
}

GraphNodePtr TGraph::GetNode(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return {};
    return mNodes[static_cast<std::size_t>(index)];
}

void TGraph::FindNodesById(std::vector<GraphNodePtr>& out, const std::string& id, int mask) const
{
    for (const GraphNodePtr& node : mNodes) {
        if (node->mId == id && (node->mGroup & mask) != 0)
            out.push_back(node);
    }
}

void TGraph::Finalize()
{
    for (const GraphNodePtr& node : mNodes) {
        for (const auto& link : node->mNeighbours) {
            if (const GraphNodePtr target = FindNode(link->mName)) {
                const float dx = target->mX - node->mX;
                const float dy = target->mY - node->mY;
                // A weight of 2 between nodes at (0, 0) and (3, 4) becomes 2 x 5 = 10.
                link->mWeight *= std::sqrt(dx * dx + dy * dy);
            }
        }
    }
}

void TGraph::Clear()
{
    mNodes.clear();
    mNodesByName.clear();
}

void TGraph::FindRoute(std::vector<GraphNodePtr>& out, const GraphNodePtr& from,
                       const GraphNodePtr& to, int mask) const
{
    if (!from || !to || from == to)
        return;
    // Group bits common to both ends and the mask: 6, 3 and -1 leave 2, and then only nodes and
    // links carrying bit 2 take part.
    const int groups = from->mGroup & to->mGroup & mask;
    if (groups == 0)
        return;

    // Dijkstra's search with a linear scan over the open nodes, in node order.
    constexpr float kUnreached = 1e20f;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Entry {
        GraphNodePtr node;
        float cost;
        std::size_t previous;
    };
    std::vector<Entry> entries;
    std::unordered_map<const TGraphNode*, std::size_t> index;
    for (const GraphNodePtr& node : mNodes) {
        if ((node->mGroup & groups) != 0) {
            index.emplace(node.get(), entries.size());
            entries.push_back({node, node == from ? 0.0f : kUnreached, kNone});
        }
    }
    std::vector<std::size_t> open(entries.size());
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = i;

    std::size_t reached = kNone;
    while (reached == kNone) {
        // The first node whose cost is below every earlier one; unreached nodes never win.
        std::size_t picked = open.size();
        float best = kUnreached;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (entries[open[i]].cost < best) {
                best = entries[open[i]].cost;
                picked = i;
            }
        }
        if (picked == open.size())
            return; // no route
        const std::size_t current = open[picked];
        if (entries[current].node == to) {
            reached = current;
            break;
        }
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(picked));
        for (const auto& link : entries[current].node->mNeighbours) {
            const GraphNodePtr target = FindNode(link->mName);
            if (!target || (link->mGroup & target->mGroup & groups) == 0)
                continue;
            // The lookup cannot fail: the target passed the same group test that filled the index.
            Entry& next = entries[index.at(target.get())];
            const float alternative = entries[current].cost + link->mWeight;
            // At equal cost the predecessor found first stays.
            if (next.cost > alternative) {
                next.cost = alternative;
                next.previous = current;
            }
        }
    }

    // The caller's earlier entries stay in front; only what is appended from here is reversed, or
    // dropped again on failure.
    const std::size_t start = out.size();
    for (std::size_t i = reached; i != kNone; i = entries[i].previous) {
        out.push_back(entries[i].node);
        if (entries[i].node == from)
            break;
        // Negative weights from a file can chain predecessors in a circle.
        if (out.size() - start > entries.size()) {
            out.resize(start);
            return;
        }
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

} // namespace Brio
