// How far apart two screenshots are: the mean difference of their channels and the share of
// pixels that differ visibly, for comparing the page's frames with the headless runner's.
import fs from 'node:fs';
import { PNG } from 'pngjs';

/** A PNG file as { width, height, data } (RGBA). */
export function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

/**
 * The mean of the colour channels (0 to 255) of a PNG file, over the rows [top, bottom) given as
 * shares of its height (all of it by default): a black frame is near 0.
 */
export function meanBrightness(file, { top = 0, bottom = 1 } = {}) {
  const { width, height, data } = readPng(file);
  const from = Math.floor(top * height) * width * 4, to = Math.floor(bottom * height) * width * 4;
  let sum = 0;
  for (let i = from; i < to; i += 4) sum += data[i] + data[i + 1] + data[i + 2];
  return sum / ((to - from) / 4 * 3);
}

/**
 * Compares two pictures of the same size. Resolves to { meanDifference } (0 to 255, over every
 * colour channel of every pixel) and { differingShare } (0 to 1, the pixels where some channel
 * differs by more than `visible`), and writes a picture of the differences (brighter is further
 * apart) when `diffFile` is given.
 */
export function compareShots(fileA, fileB, { visible = 16, diffFile } = {}) {
  const a = readPng(fileA), b = readPng(fileB);
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`${fileA} is ${a.width}x${a.height}, ${fileB} is ${b.width}x${b.height}`);
  }
  const diff = diffFile ? new PNG({ width: a.width, height: a.height }) : null;
  let total = 0, differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let most = 0;
    for (let k = 0; k < 3; ++k) {
      const d = Math.abs(a.data[i + k] - b.data[i + k]);
      total += d;
      most = Math.max(most, d);
    }
    if (most > visible) ++differing;
    if (diff) {
      diff.data[i] = diff.data[i + 1] = diff.data[i + 2] = Math.min(255, most * 3);
      diff.data[i + 3] = 255;
    }
  }
  if (diff) fs.writeFileSync(diffFile, PNG.sync.write(diff));
  const pixels = a.width * a.height;
  return { meanDifference: total / (pixels * 3), differingShare: differing / pixels };
}
