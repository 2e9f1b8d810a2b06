/*
 * Checks how graphs are read from scene XML and how routes are found in them. The first test loads
 * a scene held in memory and inspects the nodes and links that came out of it. The RouteTest cases
 * build their graphs by hand in mGraph instead, and compare the path FindRoute delivers, joined
 * into a string of node names, with a short literal. The last test works on the node table alone.
 */
#include "MemoryFiles.h"

#include "framework/scene/Graph.h"
#include "framework/scene/Scene.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace BrioTest {
namespace {

using Brio::GraphNodePtr;
using Brio::TGraph;

TEST(GraphTest, ReadingAGraph)
{
    MemoryFiles files;
    files.Add("graph.xml", R"(<scene><root>
      <clip name="before"/>
      <graph name="paths">
        <node name="A" id="door" transx="0" transy="0" group="11">
          <neighbour name="B" weight="2"/>
          <neighbour name="C" weight="1" group="10"/>
          <neighbour weight="5"/>
          <other name="Z"/>
        </node>
        <node name="B" id="door" transx="3" transy="4"><neighbour name="A"/></node>
        <node name="B" transx="100"><neighbour name="C" weight="1"/></node>
        <node transx="5"/>
        <node name="C" id="window" transx="6" transy="8" group="10"/>
        <node name="D"><neighbour name="Nowhere" weight="3"/></node>
      </graph>
      <clip name="after"/>
    </root></scene>)");
    const auto scene = Brio::Scene::Create();
    ASSERT_TRUE(scene->LoadFile("graph.xml"));
    // Finding the clip behind the graph shows that reading goes on with the siblings once the
    // graph element ends.
    EXPECT_TRUE(scene->GetClip("_root.after"));

    ASSERT_EQ(scene->GetGraphs().size(), 1u);
    const TGraph& graph = scene->GetGraphs()[0];
    EXPECT_EQ(graph.GetName(), "paths");
    // The second B and the nameless node are dropped.
    ASSERT_EQ(graph.GetNodeCount(), 4);
    const GraphNodePtr a = graph.FindNode("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->mId, "door");
    // The attribute is read as binary digits: "11" gives 3, and the "10" on the link to C gives 2.
    EXPECT_EQ(a->mGroup, 3);
    // The neighbour without a name and the element called other leave no entry.
    ASSERT_EQ(a->mNeighbours.size(), 2u);
    // Weight times length: 2 x 5 and 1 x 10.
    EXPECT_EQ(a->mNeighbours[0]->mWeight, 10.0f);
    EXPECT_EQ(a->mNeighbours[1]->mWeight, 10.0f);
    EXPECT_EQ(a->mNeighbours[1]->mGroup, 2);
    const GraphNodePtr b = graph.FindNode("B");
    EXPECT_EQ(b->mX, 3.0f);
    // The single link to A belongs to the first B, at x = 3. It has no weight attribute, so its
    // cost is 0 whatever the distance.
    EXPECT_EQ(b->mNeighbours.size(), 1u);
    EXPECT_EQ(b->mNeighbours[0]->mWeight, 0.0f);
    // No node is called Nowhere, so there is no length to multiply by and the weight stays 3.
    EXPECT_EQ(graph.FindNode("D")->mNeighbours[0]->mWeight, 3.0f);

    std::vector<GraphNodePtr> doors;
    // A's group 3 holds bit 1 but not bit 2, so the second query loses it. B has no group
    // attribute and matches both masks.
    graph.FindNodesById(doors, "door", 0b10);
    EXPECT_EQ(doors, (std::vector<GraphNodePtr>{a, b}));
    doors.clear();
    graph.FindNodesById(doors, "door", 0b100);
    EXPECT_EQ(doors, (std::vector<GraphNodePtr>{b}));

    // Graphs stay when the scene is cleared.
    scene->Clear();
    EXPECT_EQ(scene->GetGraphs().size(), 1u);
}

// A graph whose link weights are already costs.
class RouteTest : public ::testing::Test {
protected:
    // The default group -1 has all bits set and so meets any non-zero mask. Names must differ
    // within a test, because AddNode refuses a name it already holds.
    GraphNodePtr Node(const std::string& name, int group = -1)
    {
        auto node = boost::make_shared<Brio::TGraphNode>();
        node->mName = name;
        node->mGroup = group;
        EXPECT_TRUE(mGraph.AddNode(node));
        return node;
    }
    static void Link(const GraphNodePtr& from, const std::string& to, float cost, int group = -1)
    {
        auto link = boost::make_shared<Brio::TGraphNeighbour>();
        link->mName = to;
        link->mWeight = cost;
        link->mGroup = group;
        from->mNeighbours.push_back(link);
    }
    // An empty result means that FindRoute added nothing. Single-letter node names keep the joined
    // string unambiguous.
    std::string Route(const std::string& from, const std::string& to, int mask = -1,
                      const std::string& before = "")
    {
        std::vector<GraphNodePtr> out;
        if (!before.empty())
            out.push_back(mGraph.FindNode(before));
        mGraph.FindRoute(out, mGraph.FindNode(from), mGraph.FindNode(to), mask);
        std::string names;
        for (const GraphNodePtr& node : out)
            names += node->mName;
        return names;
    }

    TGraph mGraph;
};

TEST_F(RouteTest, CheapestRoutes)
{
    const GraphNodePtr a = Node("A"), b = Node("B"), c = Node("C");
    Link(a, "C", 3);
    Link(a, "B", 1);
    Link(b, "C", 1);
    // By way of B the cost is 1 + 1 = 2, against 3 for the direct link.
    EXPECT_EQ(Route("A", "C"), "ABC");
    EXPECT_EQ(Route("A", "A"), "");
    // Links run one way.
    EXPECT_EQ(Route("C", "A"), "");
    EXPECT_EQ(Route("A", "Missing"), "");
}

TEST_F(RouteTest, OutputKeepsWhatItHeld)
{
    const GraphNodePtr x = Node("X"), a = Node("A"), b = Node("B");
    Link(a, "B", 1);
    EXPECT_EQ(Route("A", "B", -1, "X"), "XAB");
}

TEST_F(RouteTest, GroupMasks)
{
    const GraphNodePtr a = Node("A", 0b011), b = Node("B", 0b001), c = Node("C", 0b010);
    Link(a, "B", 1, 0b010);
    Link(a, "C", 1);
    Link(c, "B", 1);
    // B only over a link the mask does not allow.
    EXPECT_EQ(Route("A", "B", 0b001), "");
    // End nodes sharing no bit with the mask.
    EXPECT_EQ(Route("A", "C", 0b100), "");
    EXPECT_EQ(Route("A", "C", 0b010), "AC");
    // C lies outside the groups of A and B.
    Link(a, "B", 5, 0b001);
    // A's 0b011 and B's 0b001 have only bit 0 in common, and C's 0b010 lacks it.
    EXPECT_EQ(Route("A", "B", -1), "AB");
}

TEST_F(RouteTest, ZeroWeightsFollowTheFirstLinksFound)
{
    const GraphNodePtr a = Node("A"), b = Node("B"), c = Node("C"), d = Node("D");
    // Both ways to D cost 0, so the expected string pins the tie-break, not a cost. C comes first
    // in A's links and still loses to B.
    Link(a, "C", 0);
    Link(a, "B", 0);
    Link(b, "D", 0);
    Link(c, "D", 0);
    // B settles before C, so D is first reached from B.
    EXPECT_EQ(Route("A", "D"), "ABD");
}

TEST_F(RouteTest, NegativeWeightsNeverLoop)
{
    // The circle A, B, A sums to 1 - 5 = -4, so each lap would look cheaper than the last. The
    // bound of 3 is the node count: no node may be repeated endlessly.
    const GraphNodePtr a = Node("A"), b = Node("B"), c = Node("C");
    Link(a, "B", 1);
    Link(b, "A", -5);
    Link(b, "C", 1);
    std::vector<GraphNodePtr> out;
    mGraph.FindRoute(out, a, c, -1);
    EXPECT_LE(out.size(), 3u);
}

TEST(GraphTest, NodeTable)
{
    TGraph graph("g");
    auto node = boost::make_shared<Brio::TGraphNode>();
    // The node has no name yet, and a nameless node is refused.
    EXPECT_FALSE(graph.AddNode(node));
    node->mName = "n";
    EXPECT_TRUE(graph.AddNode(node));
    EXPECT_FALSE(graph.AddNode(node));
    EXPECT_EQ(graph.GetNode(0), node);
    EXPECT_EQ(graph.GetNode(1), nullptr);
    graph.RemoveNode("absent");
    graph.RemoveNode("n");
    EXPECT_EQ(graph.GetNodeCount(), 0);
    EXPECT_EQ(graph.FindNode("n"), nullptr);
}

} // namespace
} // namespace BrioTest
