// Depth maps of typed text, drawn with the browser's own text layout (so any script it can show
// works): the text is a raised plateau at the nearest depth, centred and scaled to fill the
// picture inside a margin, each line centred on its own ink. Without a bevel the depth is the
// drawn coverage; with one, a pixel at least half covered is inside, and rises over `bevel`
// pixels from the outline along a quarter circle.

const kReferencePixels = 256;
const kInsideCoverage = 128;
const kNearest = 65535;
const kFont = 'bold %px sans-serif';

export function pictureMargin(width, height) {
    return Math.max(1, Math.floor(Math.min(width, height) / 12));
}

function splitLines(text) {
    return text.split(/\r\n|\n|\\n/);
}

// The ink of every line at `pixels`, lines stacked by the font's line height.
function layOut(context, lines, pixels) {
    context.font = kFont.replace('%', String(pixels));
    const lineHeight = pixels * 1.2;
    const placed = [];
    let ink = null;
    lines.forEach((line, i) => {
        if (!line.trim()) return;
        const m = context.measureText(line);
        const box = {
            left: -m.actualBoundingBoxLeft, right: m.actualBoundingBoxRight,
            top: i * lineHeight - m.actualBoundingBoxAscent, bottom: i * lineHeight + m.actualBoundingBoxDescent,
        };
        placed.push({ line, baseline: i * lineHeight, box });
        ink = ink ? {
            left: Math.min(ink.left, box.left - (box.left + box.right) / 2),
            right: Math.max(ink.right, box.right - (box.left + box.right) / 2),
            top: Math.min(ink.top, box.top), bottom: Math.max(ink.bottom, box.bottom),
        } : {
            left: box.left - (box.left + box.right) / 2, right: box.right - (box.left + box.right) / 2,
            top: box.top, bottom: box.bottom,
        };
    });
    return { placed, ink };
}

// Squared distance of every pixel to the nearest outside pixel (beyond the border is outside),
// by lower envelopes of parabolas: down every column, then along every row.
function transformLine(f, n, out, sites, bounds) {
    const value = (p) => (p < 0 || p >= n ? 0 : f[p]);
    const meet = (p, q) => ((value(q) + q * q) - (value(p) + p * p)) / (2 * (q - p));
    let count = 1;
    sites[0] = -1;
    bounds[0] = -Infinity;
    for (let q = 0; q <= n; ++q) {
        if (q < n && value(q) === Infinity) continue;
        let s = meet(sites[count - 1], q);
        while (s <= bounds[count - 1]) {
            --count;
            s = meet(sites[count - 1], q);
        }
        sites[count] = q;
        bounds[count] = s;
        ++count;
    }
    let k = 0;
    for (let q = 0; q < n; ++q) {
        while (k + 1 < count && bounds[k + 1] < q) ++k;
        const d = q - sites[k];
        out[q] = d * d + value(sites[k]);
    }
}

export function squaredDistanceToOutside(inside, width, height) {
    const grid = new Float32Array(width * height);
    for (let i = 0; i < grid.length; ++i) grid[i] = inside[i] ? Infinity : 0;
    const longest = Math.max(width, height);
    const line = new Float32Array(longest), result = new Float32Array(longest);
    const sites = new Int32Array(longest + 2), bounds = new Float32Array(longest + 2);
    for (let x = 0; x < width; ++x) {
        for (let y = 0; y < height; ++y) line[y] = grid[y * width + x];
        transformLine(line, height, result, sites, bounds);
        for (let y = 0; y < height; ++y) grid[y * width + x] = result[y];
    }
    for (let y = 0; y < height; ++y) {
        line.set(grid.subarray(y * width, (y + 1) * width));
        transformLine(line, width, result, sites, bounds);
        grid.set(result.subarray(0, width), y * width);
    }
    return grid;
}

export function bevelHeight(distance, bevel) {
    if (bevel <= 0 || distance >= bevel) return 1;
    const t = 1 - Math.max(distance, 0) / bevel;
    return Math.sqrt(1 - t * t);
}

// Depth values (0..65535, rows from the top) from the coverage of each pixel (0..255).
export function coverageToDepth(coverage, width, height, bevel) {
    const values = new Uint16Array(width * height);
    if (bevel <= 0) {
        for (let i = 0; i < values.length; ++i) values[i] = coverage[i] * 257;
        return values;
    }
    const inside = new Uint8Array(coverage.length);
    for (let i = 0; i < coverage.length; ++i) inside[i] = coverage[i] >= kInsideCoverage ? 1 : 0;
    const distance = squaredDistanceToOutside(inside, width, height);
    for (let i = 0; i < values.length; ++i) {
        if (!inside[i]) continue;
        // Distances run between pixel centres; the outline lies half a pixel out.
        values[i] = Math.round(bevelHeight(Math.sqrt(distance[i]) - 0.5, bevel) * kNearest);
    }
    return values;
}

// { width, height, values } of the text's depth map; throws when there is nothing to draw.
export function textDepth(text, width, height, bevel) {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    const lines = splitLines(text);
    const reference = layOut(context, lines, kReferencePixels);
    if (!reference.ink) throw new Error('the text has nothing to draw');
    const margin = pictureMargin(width, height);
    const roomX = Math.max(1, width - 2 * margin), roomY = Math.max(1, height - 2 * margin);
    const scale = Math.min(roomX / (reference.ink.right - reference.ink.left),
                           roomY / (reference.ink.bottom - reference.ink.top));
    const pixels = kReferencePixels * scale;
    const { placed, ink } = layOut(context, lines, pixels);
    // The ink's box lands centred in the picture; each line is centred on its own ink.
    const top = (height - (ink.bottom - ink.top)) / 2 - ink.top;
    context.fillStyle = '#fff';
    for (const { line, baseline, box } of placed)
        context.fillText(line, width / 2 - (box.left + box.right) / 2, top + baseline);
    const rgba = context.getImageData(0, 0, width, height).data;
    const coverage = new Uint8Array(width * height);
    for (let i = 0; i < coverage.length; ++i) coverage[i] = rgba[4 * i + 3];
    return { width, height, values: coverageToDepth(coverage, width, height, bevel) };
}
