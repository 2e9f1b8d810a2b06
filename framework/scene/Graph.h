#pragma once

// Named graphs of points from scene files: nodes with a position and group bits, joined by
// one-way weighted links, and the cheapest route between two nodes over the links a group
// mask allows. A link's cost is its weight times the distance between its two nodes.

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

struct TGraphNeighbour {
    std::string mName; // the node the link leads to
    float mWeight = 0.0f; // times the link's length once the graph is finalized
    int mGroup = -1;
};

struct TGraphNode {
    std::string mName;
    std::string mId;
    float mX = 0.0f;
    float mY = 0.0f;
    int mGroup = -1;
    std::vector<boost::shared_ptr<TGraphNeighbour>> mNeighbours;
};

using GraphNodePtr = boost::shared_ptr<TGraphNode>;

class TGraph {
public:
    TGraph() = default;
    explicit TGraph(std::string name) : mName(std::move(name)) {}

    const std::string& GetName() const { return mName; }

    // Refuses a node without a name or with a name already present.
    bool AddNode(const GraphNodePtr& node);
    void RemoveNode(const std::string& name);
    GraphNodePtr FindNode(const std::string& name) const;
    // Empty when the index is out of range.
    GraphNodePtr GetNode(int index) const;
    int GetNodeCount() const { return static_cast<int>(mNodes.size()); }
    // Appends, in node order, every node with this id whose group shares a bit with mask.
    void FindNodesById(std::vector<GraphNodePtr>& out, const std::string& id, int mask) const;
    // Turns link weights into costs: weight x distance to the linked node.
    void Finalize();
    void Clear();
    // Appends the cheapest route from `from` to `to`, both included; nothing when there is
    // none, when both are the same node or when their groups and mask share no bit.
    void FindRoute(std::vector<GraphNodePtr>& out, const GraphNodePtr& from, const GraphNodePtr& to,
                   int mask) const;

private:
    std::string mName;
    std::vector<GraphNodePtr> mNodes;
    std::map<std::string, GraphNodePtr> mNodesByName;
};

} // namespace Brio
