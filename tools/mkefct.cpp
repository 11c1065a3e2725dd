// Writes sample effect data files into a directory:
//
//   mkefct DIR
//
//   sample.edh              data header: binary entry 9000, animations
//                           "spark", "smoke", "ring" (entries 9010-9012) with
//                           textures 9020 and 9022 ("smoke" has none)
//   sample_v0.emd, sample_v2.emd, sample_v5.emd
//                           the same effect tree stored as versions 0, 2, 5
//   broken_past_end.emd, broken_cycle.emd, broken_no_end.emd,
//   broken_no_terminator.emd, broken_no_spare.emd
//                           binaries the loader refuses
//   types.emd               a node (type 25) over a flash, a sphere and a
//                           ribbon-parts node, with their type records
//   broken_types_past_end.emd, broken_types_count.emd, broken_types_name.emd
//                           the same with every type record broken
//   motion.bin, broken_motion_name.bin
//                           a 36-byte effect-motion record with its names
//   system_glare.edh, system_glare.emd
//                           the system glare: data header (entry 42885)
//                           naming its binary as entry 42886, one glare part
//   models_scripted.emd     a root starting an effect model (model "m01",
//                           motions "abc-0", "abc-1") and program parts of
//                           kinds 1, 7, 8, 12, 13 and 18, each running its
//                           type's every instruction
//   slash.emd, lens_flare.emd, ship_wave.emd, tex_filter.emd
//                           one node each of the slash (56), lens flare
//                           (24), ship wave (53) and texture filter (42)
//                           with a sample record; broken_slash.emd,
//                           broken_lens_flare.emd, broken_ship_wave.emd,
//                           broken_tex_filter.emd the same with the first
//                           key array past the record (the slash: its name)
//   opening.emd, opening_picture.emd
//                           one opening title node (60) each: two text
//                           lines, or the title picture; broken_opening.emd
//                           its record cut off after 64 bytes
//   mctrl.emd               a magic-control effect: a type 8 root whose
//                           record copies its second child once per
//                           target, a damage reaction and that child
//   broken_mctrl_table.emd, broken_mctrl_entry.emd, broken_mctrl_no_end.emd,
//   broken_mctrl_outside.emd
//                           the same with the root's child-copy table
//                           past the record's data, its entry past it, its
//                           terminator cut off, or the table outside memory
//   blur.emd                a magic control over three character blurs
//                           (type 40, modes 0 to 2) whose records hold every
//                           key kind and an overlap texture name
//   broken_blur_past_end.emd, broken_blur_count.emd, broken_blur_name.emd
//                           the same with every blur record broken
//   unite.emd               a unite attack (type 45) with a sail wake and a
//                           footprint child, each with its type record
//   broken_unite_past_end.emd, broken_unite_name.emd
//                           the same with the records' first offsets past
//                           the binary, or the last name cut off
//   slg.emd                 a battle-map magic (type 62) starting its cells by
//                           number, with a damage reaction and a grid-cell child
//   broken_slg_past_end.emd the same with its record's offset past the binary
//   slg_copies.emd          the same copying a third child (type 8) once per
//                           target, its record's reserved words all set
//   slg_no_cell.emd         a battle-map magic without a grid-cell child whose
//                           cells start in a growing circle
//   event_drive.bin         a 532-byte event-scene record (type 0, entry 9040)
//   chara_bound.emd         a magic control over a weapon-particle control
//                           (19), an aura (41), an add effect (18), an alpha
//                           character (44) and an added shadow (46), each
//                           with its record; broken_chara_bound_past_end.emd,
//                           broken_chara_bound_overlap.emd (the named
//                           particle records past the binary or lying over
//                           each other), broken_chara_bound_keys.emd,
//                           broken_chara_bound_count.emd (the keys past
//                           their record, or counted 0)
//   trail_particles.emd, lightning_particles.emd, blade_particles.emd
//                           a particle-parts node (type 2) each whose rising
//                           particles draw a trail (render type 13), a
//                           branched bolt (14) or a blade (15)
//
// Pack them into DAR archives with mkdar (the binary the header names as
// entry 9000).
//
//   mkefct --particle FILE DIR
//
//   NAME.edh, NAME.emd      a data header naming entry 9100 and a binary of
//                           one particle-parts node (type 2) whose particle
//                           system FILE describes (NAME: FILE without its
//                           folder and extension; the text is described in
//                           tools/lib/particle_builder.h)
#include <cstring>
#include <string>

#include "src/game/efct/efct_script.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/efct_chara_builder.h"
#include "tools/lib/efct_render_builder.h"
#include "tools/lib/efct_screen_builder.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/tool_file.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkefct DIR   writes sample.edh, sample_v{0,2,5}.emd, types.emd, motion.bin, mctrl.emd, unite.emd, slg.emd,\n"
    "                    event_drive.bin, models.emd, lbsa.emd, bita.emd, slash.emd, lens_flare.emd,\n"
    "                    ship_wave.emd, tex_filter.emd, blur.emd, opening.emd, opening_picture.emd,\n"
    "                    chara_bound.emd,\n"
    "                    trail_particles.emd, lightning_particles.emd, blade_particles.emd,\n"
    "                    system_glare.{edh,emd} and broken_* (effect data files) into DIR\n"
    "       mkefct --particle FILE DIR   writes NAME.edh and NAME.emd of the particle system FILE describes\n";

constexpr int32_t PARTICLE_BINARY_ENTRY = 9100;

uint32_t float_word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

std::vector<uint32_t> script(std::vector<std::vector<uint32_t>> insts) {
    std::vector<uint32_t> w;
    for (const auto& i : insts) w.insert(w.end(), i.begin(), i.end());
    return w;
}

// A root (type 25) whose script starts its children's first scripts: an
// effect model (model "m01", motions "abc-0" and "abc-1") running each of
// its instructions, and program parts of the given kinds running theirs.
mk::Bytes scripted_models(std::vector<uint8_t> kinds) {
    using mk::EfctInst;
    const uint16_t own = EFCT_INST_TYPE_BASE;
    mk::EfctBinaryBuilder b;
    mk::EfctNode root;
    root.id = 25;
    root.name = "models";
    root.typeData = {mk::EfctNodeRecord(0)};
    root.scripts = {script({EfctInst(15, {0xFFFFFFFFu, 0}), EfctInst(EFCT_INST_END)})};
    for (size_t i = 0; i <= kinds.size(); i++) root.children.push_back(static_cast<int>(i + 1));
    b.Add(root);
    mk::EfctNode model;
    model.id = 36;
    model.name = "model";
    model.typeData = {mk::EfctModelRecord({0, "m01", {"abc-0", "abc-1"}, 1, 1})};
    model.scripts = {script({EfctInst(5), EfctInst(own + 2, {float_word(0.5f), float_word(0.2f)}),
                             EfctInst(own + 4, {float_word(2.0f)}), EfctInst(own + 0, {0}),
                             EfctInst(own + 3, {1, 5, 1}), EfctInst(own + 5), EfctInst(own + 1),
                             EfctInst(own + 3, {7, 0, 0}), EfctInst(EFCT_INST_END)})};
    b.Add(model);
    for (uint8_t kind : kinds) {
        mk::EfctProgramPartsDesc d;
        d.kind = kind;
        d.values[0] = {{0, 0, 0.0f, 1.0f}, {0, 0, 1.0f, 2.0f}};
        mk::EfctNode n;
        n.id = 52;
        n.name = "parts";
        n.typeData = {mk::EfctProgramPartsRecord(d)};
        n.scripts = {script({EfctInst(5), EfctInst(own + 0, {0, 1}), EfctInst(own + 1, {float_word(0.5f)}),
                             EfctInst(own + 2, {1, 1}), EfctInst(own + 3, {2}), EfctInst(EFCT_INST_END)})};
        b.Add(n);
    }
    return b.Build();
}

int particle(const std::string& file, const std::string& dir) {
    std::vector<unsigned char> text;
    std::string error;
    if (!ToolReadFile(file, text, error)) return ToolBadArgs("mkefct", error, USAGE);
    const mk::Bytes record = mk::ParticleRecordFromText(std::string(text.begin(), text.end()), &error);
    if (record.empty()) return ToolBadArgs("mkefct", file + ": " + error, USAGE);
    std::string name = file.substr(file.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty() || !ToolOutputNameOk(name)) return ToolBadArgs("mkefct", "'" + file + "' gives no file name", USAGE);
    mk::EfctNode node;
    node.id = 2;
    node.name = name;
    node.scripts = {mk::EfctInst(EFCT_INST_END)};
    node.typeData = {record};
    mk::EfctBinaryBuilder b;
    b.Add(node);
    mk::EfctDataHeaderDesc header;
    header.efctDarID = PARTICLE_BINARY_ENTRY;
    return ToolWriteFilesInto("mkefct", dir, {{name + ".edh", mk::BuildEfctDataHeader(header)}, {name + ".emd", b.Build()}})
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    if (argc == 4 && std::string(argv[1]) == "--particle") return particle(argv[2], argv[3]);
    if (argc != 2) return ToolBadArgs("mkefct", "one directory is needed", USAGE);
    const std::string dir = argv[1];
    if (!ToolOutputNameOk(dir)) return ToolBadArgs("mkefct", "'" + dir + "' is not a directory name", USAGE);
    using mk::EfctBreak;
    using mk::EfctSampleBinary;
    using RecordBreak = mk::EfctRecordBreak;
    mk::EfctMotionDesc motion;
    motion.motionDarID = 9030;
    motion.animeSpeed = 1.0f;
    motion.motionName = "walk";
    using McBreak = mk::EfctMagicControlBreak;
    using Break = mk::RecordBreak;
    mk::SlashDesc slash = mk::SampleSlashDesc();
    slash.texName = "slash";
    const mk::LensFlareDesc flare = mk::SampleLensFlareDesc();
    const mk::ShipWaveDesc wave = mk::SampleShipWaveDesc();
    const mk::TexFilterDesc tf = mk::SampleTexFilterDesc();
    using Bound = mk::EfctCharaBoundBreak;
    return ToolWriteFilesInto("mkefct", dir,
                              {{"sample.edh", mk::BuildEfctDataHeader(mk::EfctSampleHeaderDesc())},
                               {"sample_v0.emd", EfctSampleBinary(0)},
                               {"sample_v2.emd", EfctSampleBinary(2)},
                               {"sample_v5.emd", EfctSampleBinary(5)},
                               {"broken_past_end.emd", EfctSampleBinary(5, EfctBreak::ChildPastEnd)},
                               {"broken_cycle.emd", EfctSampleBinary(5, EfctBreak::Cycle)},
                               {"broken_no_end.emd", EfctSampleBinary(5, EfctBreak::ScriptNoEnd)},
                               {"broken_no_terminator.emd", EfctSampleBinary(5, EfctBreak::TableNoTerminator)},
                               {"broken_no_spare.emd", EfctSampleBinary(5, EfctBreak::NoSpareEntry)},
                               {"types.emd", mk::EfctSampleTypesBinary()},
                               {"models.emd", mk::EfctSampleModelBinary()},
                               {"broken_models_past_end.emd", mk::EfctSampleModelBinary(RecordBreak::OffsetPastEnd)},
                               {"broken_models_no_end.emd", mk::EfctSampleModelBinary(RecordBreak::NoTerminator)},
                               {"models_scripted.emd", scripted_models({1, 7, 8, 12, 13, 18})},
                               {"lbsa.emd", mk::EfctSampleEnemyBinary(false)},
                               {"bita.emd", mk::EfctSampleEnemyBinary(true)},
                               {"broken_lbsa_table.emd", mk::EfctSampleEnemyBinary(false, McBreak::TablePastEnd)},
                               {"broken_types_past_end.emd", mk::EfctSampleTypesBinary(RecordBreak::OffsetPastEnd)},
                               {"broken_types_count.emd", mk::EfctSampleTypesBinary(RecordBreak::CountPastTable)},
                               {"broken_types_name.emd", mk::EfctSampleTypesBinary(RecordBreak::NoTerminator)},
                               {"motion.bin", mk::EfctMotionRecord(motion)},
                               {"broken_motion_name.bin", mk::EfctMotionRecord(motion, RecordBreak::NoTerminator)},
                               {"system_glare.edh", mk::BuildSystemGlareHeader()},
                               {"system_glare.emd", mk::BuildSystemGlareBinary()},
                               {"mctrl.emd", mk::EfctMagicControlSampleBinary()},
                               {"broken_mctrl_table.emd", mk::EfctMagicControlSampleBinary(McBreak::TablePastEnd)},
                               {"broken_mctrl_entry.emd", mk::EfctMagicControlSampleBinary(McBreak::EntryPastEnd)},
                               {"broken_mctrl_no_end.emd", mk::EfctMagicControlSampleBinary(McBreak::NoTerminator)},
                               {"broken_mctrl_outside.emd", mk::EfctMagicControlSampleBinary(McBreak::TableOutside)},
                               {"slash.emd", mk::BuildOneNodeBinary(56, "slash", mk::BuildSlashRecord(slash))},
                               {"broken_slash.emd", mk::BuildOneNodeBinary(56, "slash", mk::BuildSlashRecord(
                                                                               slash, Break::ArrayPastEnd))},
                               {"lens_flare.emd", mk::BuildOneNodeBinary(24, "flare", mk::BuildLensFlareRecord(flare))},
                               {"broken_lens_flare.emd", mk::BuildOneNodeBinary(24, "flare", mk::BuildLensFlareRecord(
                                                                                    flare, Break::ArrayPastEnd))},
                               {"ship_wave.emd", mk::BuildOneNodeBinary(53, "wave", mk::BuildShipWaveRecord(wave))},
                               {"broken_ship_wave.emd", mk::BuildOneNodeBinary(53, "wave", mk::BuildShipWaveRecord(
                                                                                   wave, Break::ArrayPastEnd))},
                               {"tex_filter.emd", mk::BuildOneNodeBinary(42, "tf", mk::BuildTexFilterRecord(tf))},
                               {"broken_tex_filter.emd", mk::BuildOneNodeBinary(42, "tf", mk::BuildTexFilterRecord(
                                                                                    tf, Break::ArrayPastEnd))},
                               {"opening.emd", mk::BuildOneNodeBinary(60, "op", mk::BuildOpeningRecord(
                                                                                  mk::SampleOpeningTextData()))},
                               {"opening_picture.emd", mk::BuildOneNodeBinary(60, "op", mk::BuildOpeningRecord(
                                                                                          mk::SampleOpeningPictureData()))},
                               {"broken_opening.emd", mk::BuildOneNodeBinary(60, "op", mk::BuildOpeningRecord(
                                                                                         mk::SampleOpeningTextData(), 64))},
                               {"blur.emd", mk::EfctBlurSampleBinary()},
                               {"broken_blur_past_end.emd", mk::EfctBlurSampleBinary(RecordBreak::OffsetPastEnd)},
                               {"broken_blur_count.emd", mk::EfctBlurSampleBinary(RecordBreak::CountPastTable)},
                               {"broken_blur_name.emd", mk::EfctBlurSampleBinary(RecordBreak::NoTerminator)},
                               {"unite.emd", mk::EfctUniteSampleBinary()},
                               {"broken_unite_past_end.emd", mk::EfctUniteSampleBinary(RecordBreak::OffsetPastEnd)},
                               {"broken_unite_name.emd", mk::EfctUniteSampleBinary(RecordBreak::NoTerminator)},
                               {"slg.emd", mk::EfctSlgMagicSampleBinary()},
                               {"broken_slg_past_end.emd", mk::EfctSlgMagicSampleBinary(RecordBreak::OffsetPastEnd)},
                               {"slg_copies.emd", mk::EfctSlgMagicCopiesBinary()},
                               {"slg_no_cell.emd", mk::EfctSlgMagicNoCellBinary()},
                               {"event_drive.bin", mk::EfctEventDriveRecord({0, 9040, 0, 0, "scene", "chapter"})},
                               {"chara_bound.emd", mk::EfctCharaBoundSampleBinary()},
                               {"broken_chara_bound_past_end.emd", mk::EfctCharaBoundSampleBinary(Bound::OffsetPastEnd)},
                               {"broken_chara_bound_overlap.emd", mk::EfctCharaBoundSampleBinary(Bound::Overlap)},
                               {"broken_chara_bound_keys.emd", mk::EfctCharaBoundSampleBinary(Bound::KeysPastEnd)},
                               {"broken_chara_bound_count.emd", mk::EfctCharaBoundSampleBinary(Bound::KeysCountZero)},
                               {"trail_particles.emd", mk::BuildOneNodeBinary(2, "trail", mk::TrailParticlesRecord())},
                               {"lightning_particles.emd",
                                mk::BuildOneNodeBinary(2, "bolt", mk::LightningParticlesRecord())},
                               {"blade_particles.emd", mk::BuildOneNodeBinary(2, "blade", mk::BladeParticlesRecord())}})
               ? 0
               : 1;
}
