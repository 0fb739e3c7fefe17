// tervix.js under node against tervix-batch: the same files and options give the same pixels,
// and the same refusals give the same messages.
//   node api_test.mjs WEB_FOLDER BIN_FOLDER
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { crc32 } from 'node:zlib';

import { binFolder, greyTarga, pixelDifference, runBatch, sample, webFolder, writeScratch } from './support.mjs';

const { generate, depthPng } = await import(join(webFolder, 'tervix.js'));

const kColorFile = 'red 100 0 0 100\ngreen 0 100 0 100\nblue 50 50 0 100\nblack 10 10 40\n';

// A 16-bit grey PNG whose values sit on both sides of each 8-bit level's rounding edge
// (v x 257 +- 128): those just below must round down, those at the edge up.
async function roundingEdgePng() {
    const width = 240, height = 160;
    const values = new Uint16Array(width * height);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const level = Math.min(255, Math.floor(x / 12) * 13 + Math.floor(y / 40) * 3);
            const offset = [127, 128, -128, -129][(x + y) % 4];
            values[y * width + x] = Math.max(0, Math.min(65535, level * 257 + offset));
        }
    }
    return writeScratch('edge16.png', await depthPng({ width, height, values }));
}

function tervixDepthPng() {
    const path = writeScratch('tervix-depth.png', new Uint8Array());
    const run = spawnSync(join(binFolder, 'tervix-depth'),
        ['--text', 'Hi', '--size', '320x200', '--bevel', '12', path], { encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    return path;
}

const edge = await roundingEdgePng();
const made = tervixDepthPng();
const sphere = sample('sphere.tga');
const colorPath = writeScratch('colors.klr', kColorFile);

// Each case: the depth file, the options for generate() and the same for tervix-batch.
const kCases = [
    ['black and white', sphere, {}, []],
    ['random colours with a named background', sphere, { style: 'random', randomBackground: 'LtBlue' },
        ['--style', 'random', '--random-background', 'LtBlue']],
    ['custom colours', sphere, { style: 'custom' }, ['--style', 'custom', '--color-file', colorPath],
        { colorFile: kColorFile }],
    ['dual image', sphere, { style: 'dual' }, ['--style', 'dual', '--background', sample('marble.bmp')],
        { background: readFileSync(sample('marble.bmp')) }],
    ['dual image, PNG background, oversampled', sphere, { style: 'dual', oversample: 3 },
        ['--style', 'dual', '--oversample', '3', '--background', edge], { background: readFileSync(edge) }],
    ['16-bit PNG at the rounding edge', edge, { style: 'random', seed: 7 }, ['--style', 'random', '--seed', '7']],
    ['a tervix-depth PNG, oversampled 4 times', made, { oversample: 4 }, ['--oversample', '4']],
    ['a tervix-depth PNG with hidden surfaces', made, { hiddenSurfaces: true, style: 'random' },
        ['--hidden-surfaces', '--style', 'random']],
    ['JPEG', sample('pyramid.jpg'), { channel: 'green', depthFactor: 80 }, ['--channel', 'green', '--depth-factor', '80']],
    ['16-colour BMP', sample('letters.bmp'), { style: 'custom', ppi: 300, density: 20 },
        ['--style', 'custom', '--ppi', '300', '--density', '20', '--color-file', colorPath], { colorFile: kColorFile }],
    ['guide dots, converging, invert, filter', sample('raytraced.tga'),
        { guideDots: true, converging: true, invert: true, filter: true, maximizeDepth: true },
        ['--guide-dots', '--converging', '--invert', '--filter', '--maximize-depth']],
    ['pattern width 10', sphere, { patternWidth: 10 }, ['--pattern-width', '10']],
    ['pattern width 3000', edge, { patternWidth: 3000, style: 'random' }, ['--pattern-width', '3000', '--style', 'random']],
    ['flags given as false are left out', sphere, { invert: false, filter: false }, []],
];

for (const [name, depthPath, options, args, extra = {}] of kCases) {
    test(`same pixels as tervix-batch: ${name}`, async () => {
        const native = runBatch(args, depthPath);
        assert.equal(native.status, 0, native.stderr);
        const web = await generate({ depth: readFileSync(depthPath), options, ...extra });
        assert.equal(pixelDifference(web.png, native.png), null);
        const warnings = native.stderr ? native.stderr.split('\n') : [];
        assert.deepEqual(web.warnings, warnings);
    });
}

const damaged = writeScratch('damaged.png', readFileSync(edge).subarray(0, 120));

// The PNG with the image data's Adler-32 changed and every chunk's CRC still right, so that only
// the inflater sees the damage.
function wrongChecksumPng(path) {
    const png = Buffer.from(readFileSync(path));
    let last = null;
    for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at))
        if (png.toString('latin1', at + 4, at + 8) === 'IDAT') last = at;
    const length = png.readUInt32BE(last);
    png[last + 8 + length - 1] ^= 0x55;
    png.writeUInt32BE(crc32(png.subarray(last + 4, last + 8 + length)), last + 8 + length);
    return writeScratch('checksum.png', png);
}
const wrongChecksum = wrongChecksumPng(made);
const wide = writeScratch('wide.tga', greyTarga(8192, 2, 40));

// Each refusal: the depth file, the options for generate() and for tervix-batch.
const kRefusals = [
    ['a damaged PNG', damaged, {}, []],
    ["a PNG whose image data's checksum is wrong", wrongChecksum, {}, []],
    ['a picture wider than 8191 pixels', wide, {}, []],
    ['a pattern width out of range', sphere, { patternWidth: 5 }, ['--pattern-width', '5']],
    ['a style that does not exist', sphere, { style: 'plaid' }, ['--style', 'plaid']],
    ['custom colours without a colour file', sphere, { style: 'custom' }, ['--style', 'custom']],
    ['an option the style never reads', sphere, { style: 'random', density: 20 }, ['--style', 'random', '--density', '20']],
];

for (const [name, depthPath, options, args] of kRefusals) {
    test(`refused with tervix-batch's message: ${name}`, async () => {
        const native = runBatch(args, depthPath);
        assert.notEqual(native.status, 0);
        await assert.rejects(generate({ depth: readFileSync(depthPath), options }),
            (error) => error.message === native.stderr);
    });
}

test('an option tervix-batch does not take is refused as it refuses one', async () => {
    await assert.rejects(generate({ depth: readFileSync(sphere), options: { colour: 'red' } }), {
        message: "tervix-batch: unknown option '--colour'\nTry 'tervix-batch --help' for more information.",
    });
    await assert.rejects(generate({ depth: 'not bytes' }), TypeError);
});

test('a refusal leaves the engine ready for the next picture', async () => {
    await assert.rejects(generate({ depth: readFileSync(damaged) }));
    const native = runBatch([], sphere);
    const web = await generate({ depth: readFileSync(sphere) });
    assert.equal(pixelDifference(web.png, native.png), null);
    assert.deepEqual([web.width, web.height], [320, 240]);
});
