// The small square photo of a library type (its front, else its rear), shown once it is ready.
import { primaryImageAssetId } from "../../library/deviceImages";
import { useLibraryImage } from "./useLibraryImage";
import "./library.css";

export function LibraryThumbnail({ images, size = 32 }: { images: unknown; size?: number }) {
  const photo = useLibraryImage(primaryImageAssetId(images), "screen");
  if (photo.status !== "ready" || !photo.url) return null;
  return (
    <img
      className="library-thumbnail"
      data-role="library-thumbnail"
      src={photo.url}
      alt=""
      width={size}
      height={size}
      onLoad={photo.settle}
      onError={photo.settle}
    />
  );
}
