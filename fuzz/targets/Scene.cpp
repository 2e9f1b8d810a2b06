// Scene files: the scene text opened by name through the file layer, as a location loads it,
// with its variables, properties, clip tree, contents and graphs.
#include "FuzzSupport.h"
#include "framework/scene/MemoryFiles.h"
#include "framework/scene/Scene.h"

std::vector<BrioFuzz::Seed> BrioFuzz::Seeds()
{
    return {
        {"minimal", "<scene><root/></scene>"},
        {"sections", "<scene><properties><a><b/></a>text</properties>"
                     "<variables><var name='kept' value='1'/><var name='HO_LIST_NAME' value='Old'/></variables>"
                     "<library><clip name='Tpl'><clip name='Inner'/></clip></library>"
                     "<root><clip name='a' transx='3' transy='-4' ScaleX='2' rotation='0.5'><clip name='b'/></clip>"
                     "<int name='i' value='1'/></root></scene>"},
        {"contents", R"(<scene><root>
<clip name="Tinted" color="0x80FF0000"><ImageEx name="Ex" Path="IMAGE_X" iStartFrame="1" Paused="true"/>
<Image name="Still" Path="IMAGE_X" align="left" ScaleX="2" visible="false"/></clip>
<Image name="Strip" Path="IMAGE_X" cell="true"><clip name="Child"/></Image>
<text name="Title" sText="L#TEXT_TITLE" align="right" valign="top" WordWrap="300"/>
<FilledRect name="Box" width="40" height="20" color="0x80000000"/>
<Frame name="Panel" width="60" height="30" borderIm="IMAGE_BORDER" cornerIm="IMAGE_CORNER"/>
<waver name="Wave"><Image name="Inside" Path="IMAGE_X"/></waver>
<particle name="Fx" Path="PARTICLE_X" bInfinite="true" optional="true"/>
<InfFader name="Glow" Path="IMAGE_X" fFadeInTime="0.5" Cycles="3" Looping="false"/>
<Fader name="Shade" Path="IMAGE_X" fMaxFade="0.6"/>
<BezierPath name="Route" PointsCount="3" fTime="2" PX0="0" PY0="0" PX1="10" PY1="0" PX2="15" PY2="5" PX3="20" PY3="10"/>
<HoItem name="Cup" Path="IMAGE_X" InvNameID="INV_CUP" HoList="List1" bEnabled="true"/>
<item name="Key" def="KeyDef" type="Key" bNoMaskCollision="true"/>
</root></scene>)"},
        {"graph", R"(<scene><root><graph name="paths">
<node name="A" id="door" transx="0" transy="0" group="11"><neighbour name="B" weight="2"/><neighbour weight="5"/></node>
<node name="B" id="door" transx="3" transy="4"><neighbour name="A"/></node><node transx="5"/>
</graph></root></scene>)"},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BrioTest::MemoryFiles files;
    files.Add("scenes/fuzz.xml", std::string(reinterpret_cast<const char*>(data), size));
    const auto scene = Brio::Scene::Create();
    scene->LoadFile("scenes/fuzz.xml");
    scene->GetRoot();
    scene->GetClip("_root.a.b");
    scene->GetGraphs();
    return 0;
}
