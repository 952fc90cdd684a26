// Block sizes for routing: the type a placed device is drawn with, and a resolver that routes blocks
// at other sizes (printed blocks grow to fit their labels). Apart from the layout worker's module,
// so that printing and exports can route without bringing the worker into their bundle.
import { getEffectiveDeviceTypeCached } from "../library/deviceLibrary";
import type { Device } from "../model/records";
import type { DeviceTypeResolver, LayoutDevice, LayoutType } from "./types";

/** The type a placed device is drawn with on the canvas: its library type with its own overrides. */
export const deviceTypeOfDevice: DeviceTypeResolver<LayoutDevice> = (device) => getEffectiveDeviceTypeCached(device as Device);

/** The size a device's block is drawn at, where it differs from its type's (printed blocks grow to fit their labels). */
export type BlockSizeProvider<D extends LayoutDevice = LayoutDevice> = (device: D, type: LayoutType) => { width?: number; height?: number };

/** A resolver that routes blocks at the sizes the provider gives, ports staying at their offsets. */
export function withBlockSizes<D extends LayoutDevice>(
  blockSize: BlockSizeProvider<D>,
  resolver: DeviceTypeResolver<D> = deviceTypeOfDevice,
): DeviceTypeResolver<D> {
  return (device) => {
    const type = resolver(device);
    const { width, height } = blockSize(device, type);
    return width === type.width && height === type.height ? type : { ...type, width, height };
  };
}

