// Shared by the browser edition's tests: fixtures, tervix-batch runs and pixel comparisons.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { PNG } = require('pngjs');

export const root = resolve(new URL('../..', import.meta.url).pathname);
export const webFolder = resolve(process.argv[2] ?? 'build/web');
export const binFolder = resolve(process.argv[3] ?? 'build/ci/bin');
export const scratch = mkdtempSync(join(tmpdir(), 'tervix-web-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

export function sample(name) {
    return join(root, 'samples', name);
}

// Runs tervix-batch: { status, stderr, png (the destination's bytes when it was made) }.
export function runBatch(args, source) {
    const destination = join(scratch, `native-${Math.random().toString(36).slice(2)}.png`);
    const run = spawnSync(join(binFolder, 'tervix-batch'), [...args, source, destination],
        { encoding: 'utf8' });
    let png = null;
    if (run.status === 0) png = readFileSync(destination);
    return { status: run.status, stderr: run.stderr.trim(), png };
}

// The pixels of a PNG file as red, green, blue, alpha bytes, whatever its kind.
export function pixels(png) {
    const image = PNG.sync.read(Buffer.from(png));
    return { width: image.width, height: image.height, data: image.data };
}

// Null when the two PNG files show the same pixels, else what differs.
export function pixelDifference(a, b) {
    const x = pixels(a), y = pixels(b);
    if (x.width !== y.width || x.height !== y.height)
        return `sizes ${x.width}x${x.height} and ${y.width}x${y.height}`;
    for (let i = 0; i < x.data.length; ++i) {
        if (x.data[i] !== y.data[i]) {
            const pixel = Math.floor(i / 4);
            return `pixel (${pixel % x.width}, ${Math.floor(pixel / x.width)}) differs`;
        }
    }
    return null;
}

export function writeScratch(name, bytes) {
    const path = join(scratch, name);
    writeFileSync(path, bytes);
    return path;
}

// An uncompressed grey Targa (Type 3) header and pixels, rows bottom to top.
export function greyTarga(width, height, value = 0) {
    const bytes = new Uint8Array(18 + width * height).fill(value);
    bytes.fill(0, 0, 18);
    bytes[2] = 3;
    bytes[12] = width & 0xff;
    bytes[13] = width >> 8;
    bytes[14] = height & 0xff;
    bytes[15] = height >> 8;
    bytes[16] = 8;
    return bytes;
}
